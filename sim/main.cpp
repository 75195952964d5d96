// tncsim: simulated TNC-2 TNCs on RFC 2217 loopback ports, the air between
// them, a caller port for people and tests, and a control port for tests.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "sim/callsign.h"
#include "sim/net.h"
#include "sim/simulator.h"
#include "sim/stop_signals.h"

namespace {

// Printed with CONTROL_HELP after it for --help, which is where the "commands below" come from; an
// unknown argument prints this part alone.
const char* const USAGE =
    "usage: tncsim [--tnc CALL:PORT]... [--caller-port PORT] [--control-port PORT]\n"
    "              [--utf8] [--retry-time MS] [--replace-client]\n"
    "\n"
    "  --tnc CALL:PORT     a simulated TNC with MYCALL CALL, serving one BBS channel as an\n"
    "                      RFC 2217 server on 127.0.0.1:PORT (rfc2217://127.0.0.1:PORT)\n"
    "  --caller-port PORT  where a person or a test calls in as a station (nc 127.0.0.1 PORT)\n"
    "  --control-port PORT the control port for tests (commands below)\n"
    "  --utf8              callers type and read UTF-8; the air carries Shift-JIS\n"
    "  --retry-time MS     how long a connect to a station that never answers keeps trying\n"
    "                      before \"*** retry count exceeded\" (default 4000)\n"
    "  --replace-client    a new client on a TNC's port takes it from the one connected;\n"
    "                      without it a second client is refused while one is connected\n"
    "\n"
    "Port 0 picks a free port. Once listening, tncsim prints one line per port\n"
    "(\"tnc CALL PORT\", \"caller PORT\", \"control PORT\") and then \"ready\".\n"
    "Every wait follows the clock, so faketime -f '+0 x20' runs it twenty times faster.\n"
    "\n";

}  // namespace

// The exit status tells a script what happened: 0 after help or a normal stop, 1 when the
// simulator fails with an exception such as a port already taken, 2 for a bad command line.
int main(int argc, char** argv) {
    using namespace sola::sim;
    Simulator::Options opt;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Fetches the argument after the current one and moves i past it, so the loop does not
        // read it again as an option. It must be called once per option; a second call would
        // consume the next option.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "tncsim: " << a << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        int port = 0;
        if (a == "--help" || a == "-h") {
            std::cout << USAGE << CONTROL_HELP;
            return 0;
        } else if (a == "--tnc") {
            const std::string v = value();
            const auto colon = v.find(':');
            // The callsign is stored in canonical form, so "n0call-0:8001" becomes N0CALL on port
            // 8001. Without a colon the whole text is tried as a callsign, and the npos test below
            // rejects it before npos + 1 could wrap round to 0.
            const auto call = normal_callsign(v.substr(0, colon));
            if (colon == std::string::npos || !call || !parse_port(v.substr(colon + 1), port)) {
                std::cerr << "tncsim: --tnc wants CALL:PORT, not " << v << "\n";
                return 2;
            }
            opt.tncs.emplace_back(*call, port);
        } else if (a == "--caller-port" || a == "--control-port") {
            const std::string v = value();
            if (!parse_port(v, port)) {
                std::cerr << "tncsim: " << a << " wants a port number, not " << v << "\n";
                return 2;
            }
            (a == "--caller-port" ? opt.caller_port : opt.control_port) = port;
        } else if (a == "--utf8") {
            opt.utf8 = true;
        } else if (a == "--replace-client") {
            opt.replace_client = true;
        } else if (a == "--retry-time") {
            const std::string v = value();
            // Digits alone rule out a sign, and at most nine of them keep the value to 999999999,
            // which fits a 32-bit long, so stol below cannot throw.
            if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos ||
                v.size() > 9) {
                std::cerr << "tncsim: --retry-time wants milliseconds, not " << v << "\n";
                return 2;
            }
            opt.retry_ms = std::stol(v);
        } else {
            std::cerr << "tncsim: unknown argument " << a << "\n" << USAGE;
            return 2;
        }
    }

    sola::sim::install_stop_signals();
    try {
        // Opening a port can throw, for example when another program has it, and the handler below
        // turns that into a message.
        Simulator sim(opt);
        for (const std::string& l : sim.listening()) std::cout << l << "\n";
        // A test waits for this line through a pipe, where output is held in a buffer; endl
        // flushes it, and the port lines with it, before the loop starts.
        std::cout << "ready" << std::endl;
        while (!sola::sim::stop_requested() && !sim.stopped()) sim.step(1000);
    } catch (const std::exception& e) {
        std::cerr << "tncsim: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
