// tncagw: TNC-2 TNCs on RFC 2217 loopback ports whose radio side is a
// software modem's AGW interface (Direwolf), so that the BBS and the
// terminal reach a software modem as they reach a hardware TNC.
#include <sys/time.h>

#include <csignal>
#include <ctime>
#include <iostream>
#include <string>

#include "agw/bridge.h"
#include "sim/callsign.h"
#include "sim/net.h"
#include "sim/stop_signals.h"

namespace {

// A log line with the local time to the millisecond in front, so that it
// can be laid beside the modem's own log.
void log_line(const std::string& line) {
    timeval tv{};
    ::gettimeofday(&tv, nullptr);
    std::tm tm{};
    localtime_r(&tv.tv_sec, &tm);
    char stamp[32];
    // Microseconds are cut, not rounded: 56789 prints as .056. The text takes 13 characters and
    // the closing NUL, well within the 32.
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03ld ", tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<long>(tv.tv_usec / 1000));
    // std::endl flushes, so a line reaches a pipe or a file as it happens.
    std::cout << stamp << line << std::endl;
}

const char* const USAGE =
    "usage: tncagw [--agw HOST:PORT[/CHANNEL]] [--utf8] --tnc CALL:PORT ... [--log-frames]\n"
    "              [--replace-client]\n"
    "\n"
    "  --agw HOST:PORT[/CHANNEL]  the modem's AGW interface (default 127.0.0.1:8000,\n"
    "                          radio channel 0) for the --tnc options that follow it\n"
    "  --tnc CALL:PORT         a TNC-2 with MYCALL CALL, serving one BBS channel as an\n"
    "                          RFC 2217 server on 127.0.0.1:PORT (rfc2217://127.0.0.1:PORT)\n"
    "  --utf8                  the --tnc options that follow it serve a person's terminal\n"
    "                          in UTF-8 (telnet 127.0.0.1 PORT): what is typed reaches the\n"
    "                          TNC, and what it shows arrives, converted from and to the\n"
    "                          air's Shift-JIS\n"
    "  --log-frames            print every AGW frame in and out, and every line the\n"
    "                          TNC takes from or gives to its host, on standard output\n"
    "  --replace-client        a new client on a TNC's port takes it from the one connected;\n"
    "                          without it a second client is refused while one is connected\n"
    "\n"
    "Port 0 picks a free port. Once listening, tncagw prints one line per TNC\n"
    "(\"tnc CALL PORT HOST:AGWPORT\") and then \"ready\". It connects to the modem by\n"
    "itself and again whenever the connection drops; meanwhile the TNC shows DSR off.\n"
    "Log lines begin with the local time. A TNC setting that is Direwolf's (MAXFRAME,\n"
    "FRACK, RETRY, TXDELAY, ...) is answered as a TNC-2 answers it and named once in\n"
    "the log: set it in Direwolf's configuration file.\n"
    "On SIGTERM or SIGINT it ends every link before it closes the connection.\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace sola::agw;
    using sola::sim::parse_port;
    std::vector<BridgedTnc> tncs;
    // The settings so far, copied by each --tnc. An --agw or --utf8 therefore touches only the
    // TNCs named after it, and a later --agw leaves a utf8 already set.
    BridgedTnc modem;
    bool log = false;
    bool replace_client = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << USAGE;
            return 0;
        }
        if (a == "--log-frames") {
            log = true;
            continue;
        }
        if (a == "--utf8") {
            modem.utf8 = true;
            continue;
        }
        if (a == "--replace-client") {
            replace_client = true;
            continue;
        }
        // The two options that are left both need a value, so an --agw or --tnc at the very end is
        // an error too.
        if ((a != "--agw" && a != "--tnc") || i + 1 >= argc) {
            std::cerr << "tncagw: unknown argument or missing value: " << a << "\n" << USAGE;
            return 2;
        }
        const std::string v = argv[++i];
        // The last colon parts host from port, so a host with colons of its own stays whole.
        const auto colon = v.rfind(':');
        if (a == "--agw") {
            // HOST:8000/1 gives "8000/1" here, then channel 1 and port "8000". Without a slash the
            // channel is 0, even when an earlier --agw named another.
            std::string port = colon == std::string::npos ? "" : v.substr(colon + 1);
            int channel = 0;
            if (const auto slash = port.find('/'); slash != std::string::npos) {
                // -1 marks a bad channel for the test below; 255 is the most that fits the
                // one-byte radio_port.
                if (!parse_port(port.substr(slash + 1), channel) || channel > 255) channel = -1;
                port.erase(slash);
            }
            if (colon == std::string::npos || colon == 0 || !parse_port(port, modem.agw_port) ||
                channel < 0) {
                std::cerr << "tncagw: --agw wants HOST:PORT[/CHANNEL], not " << v << "\n";
                return 2;
            }
            modem.agw_host = v.substr(0, colon);
            modem.radio_port = static_cast<std::uint8_t>(channel);
            continue;
        }
        // Without a colon this takes the whole value; the test below turns it down before anything
        // is stored.
        const auto call = sola::sim::normal_callsign(v.substr(0, colon));
        BridgedTnc t = modem;
        if (colon == std::string::npos || !call || !parse_port(v.substr(colon + 1), t.port)) {
            std::cerr << "tncagw: --tnc wants CALL:PORT, not " << v << "\n";
            return 2;
        }
        // The normalised call is stored, not the one typed, so the log and the "tnc" lines show
        // that form.
        t.call = *call;
        tncs.push_back(t);
    }
    if (tncs.empty()) {
        std::cerr << "tncagw: no --tnc given\n" << USAGE;
        return 2;
    }
    // Done after the loop, so that --replace-client holds for every TNC wherever it stands on the
    // command line.
    for (BridgedTnc& t : tncs) t.replace_client = replace_client;

    sola::sim::install_stop_signals();
    try {
        // Without --log-frames the first function is empty, and Bridge then hooks up no frame log.
        // Notices are printed either way.
        Bridge bridge(tncs, log ? log_line : std::function<void(const std::string&)>(), log_line);
        // These lines are flushed together with "ready" at the latest, so whoever waits for that
        // word has the port numbers already.
        for (const std::string& l : bridge.listening()) std::cout << l << "\n";
        std::cout << "ready" << std::endl;
        while (!sola::sim::stop_requested()) bridge.step(1000);
        bridge.shut_down(5000);
    } catch (const std::exception& e) {
        // Exit code 1 is a failure while building or running the bridge; 2 is kept for a bad
        // command line.
        std::cerr << "tncagw: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
