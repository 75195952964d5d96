// tncnet: TNC-2 TNCs on RFC 2217 loopback ports whose radio side is TCP:
// telnet users and partner BBSs call in on a listening port and log in
// with a password, and the TNC calls partners out over TCP, so that the
// BBS reaches the internet as it reaches the air.
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "net/bridge.h"
#include "sim/callsign.h"
#include "sim/net.h"
#include "sim/stop_signals.h"

namespace {

// The limits told here (three tries, 10 failures in 10 minutes, 8 logins at once) are constants in
// LoginDialogue and LoginGuard; a change there has to be carried into this text by hand.
const char* const USAGE =
    "usage: tncnet [--users FILE] [--partners FILE] [--log-host] [--replace-client]\n"
    "              --tnc CALL:PORT [--listen [ADDRESS:]PORT] ...\n"
    "       tncnet passwd CALL FILE\n"
    "\n"
    "  --tnc CALL:PORT         a TNC-2 with MYCALL CALL, serving one BBS channel as an\n"
    "                          RFC 2217 server on 127.0.0.1:PORT (rfc2217://127.0.0.1:PORT)\n"
    "  --listen [ADDRESS:]PORT where that TNC takes callers (telnet or raw TCP); the\n"
    "                          address defaults to 127.0.0.1: give 0.0.0.0 or [::] to take\n"
    "                          callers from other machines. Without it the TNC only calls out.\n"
    "  --users FILE            the password file: who may log in (see passwd below)\n"
    "  --partners FILE         the partner table: whom `C CALL` reaches, and how it logs in;\n"
    "                          it holds passwords, so it must be readable by its owner only\n"
    "  --log-host              print every line each TNC takes from or gives to the BBS on\n"
    "                          standard output (\"CALL host> ...\", \"CALL host< ...\")\n"
    "  --replace-client        a new client on a TNC's RFC 2217 port takes it from the one\n"
    "                          connected; without it a second client is refused\n"
    "\n"
    "  passwd CALL FILE        sets CALL's password in the password file FILE (made if\n"
    "                          missing): asked twice on the terminal without echo, or read\n"
    "                          as two lines from standard input when that is not a terminal.\n"
    "                          FILE keeps an Argon2id hash, never the password.\n"
    "\n"
    "A caller gets \"Callsign :\" and \"Password :\" as at an FBB BBS; after a good login\n"
    "the TNC tells the BBS \"*** CONNECTED to CALL\", and \"*** DISCONNECTED\" when the TCP\n"
    "connection ends. A wrong password or an unknown callsign gets one answer after 2 s;\n"
    "three tries per connection; 10 failures from an address within 10 minutes block it\n"
    "for 10 minutes; 8 connections at the login at once; 60 s to log in. Logins, failures,\n"
    "blocks and calls are told on standard error.\n"
    "\n"
    "The partner table has one line per partner, CALL HOST PORT [telnet|raw], and under it\n"
    "indented steps, each `expect \"TEXT\"` or `send \"TEXT\"` (\\r is CR), for example:\n"
    "    JA1FBB 192.0.2.7 6300 telnet\n"
    "        expect \"Callsign :\"\n"
    "        send \"JA2SOL\\r\"\n"
    "        expect \"Password :\"\n"
    "        send \"secret\\r\"\n"
    "A refused connection is the station's \"busy\"; no answer within 30 s or a script\n"
    "that does not finish is \"retry count exceeded\".\n"
    "\n"
    "Port 0 picks a free port. Once listening, tncnet prints one line per TNC\n"
    "(\"tnc CALL PORT ADDRESS:LISTENPORT\", \"-\" for none) and then \"ready\".\n";

// Gives exit status 2 for a wrong command line, apart from the 1 used when the work itself fails.
int usage_error(const std::string& what) {
    std::cerr << "tncnet: " << what << "\n" << USAGE;
    return 2;
}

// A line from standard input, without echo when it is a terminal.
bool read_secret(const char* prompt, std::string& out) {
    const bool tty = ::isatty(STDIN_FILENO) != 0;
    termios saved{};
    if (tty) {
        std::cerr << prompt << std::flush;
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // Only ECHO is cleared, so the terminal still edits and delivers whole lines. TCSAFLUSH
        // also throws away input typed before the prompt, which would have been echoed.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const bool got = static_cast<bool>(std::getline(std::cin, out));
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The Enter that ended the line was not echoed, so the cursor is moved on here.
        std::cerr << "\n";
    }
    // Input piped from a file with CR LF line ends would otherwise leave a CR in the password.
    if (!out.empty() && out.back() == '\r') out.pop_back();
    // An empty line still counts as got; false means the input ended before any line. set_password
    // tests for emptiness itself.
    return got;
}

// Checks the callsign before asking for anything, and both entries before touching the file.
// Returns the exit status for main.
int set_password(const std::string& given_call, const std::string& path) {
    const auto call = sola::sim::normal_callsign(given_call);
    if (!call) return usage_error("not a callsign: " + given_call);
    std::string first, second;
    if (!read_secret("Password: ", first) || !read_secret("Again: ", second)) {
        std::cerr << "tncnet: no password given\n";
        return 1;
    }
    if (first != second) {
        std::cerr << "tncnet: the two passwords differ; nothing changed\n";
        return 1;
    }
    // The upper limit is the login dialogue's own line limit: a longer password could be stored
    // but never entered, since such a line closes the connection.
    if (first.empty() || first.size() > sola::net::LoginDialogue::MAX_LINE) {
        std::cerr << "tncnet: a password has 1 to " << sola::net::LoginDialogue::MAX_LINE
                  << " characters\n";
        return 1;
    }
    std::string text;
    if (std::ifstream in(path, std::ios::binary); in) {
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    try {
        // The whole new text is made in memory first, so an exception from the hashing or the
        // editing leaves the file on disk as it was.
        text = sola::net::with_password(text, *call, sola::net::hash_password(first));
    } catch (const std::exception& e) {
        std::cerr << "tncnet: " << e.what() << "\n";
        return 1;
    }
    // Written beside the file and renamed over it: a reader never sees half a file.
    const std::string temp = path + ".new";
    // With this mask a newly created file gets mode 0600, readable by its owner only, and the
    // rename carries that mode to the final name. The old mask is put back as soon as the file is
    // closed.
    const mode_t old_mask = ::umask(077);
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing before the test below matters: buffered text may only reach the disk now, and a full
    // disk then shows in the stream's state. That one test covers failures of opening, writing and
    // closing.
    out.close();
    ::umask(old_mask);
    if (!out || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::perror(("tncnet: writing " + path).c_str());
        std::remove(temp.c_str());
        return 1;
    }
    std::cerr << "tncnet: password set for " << *call << " in " << path << "\n";
    return 0;
}

// Every caller is a descriptor: take as many as the system lets us.
void raise_descriptor_limit() {
    // A process may raise its soft limit up to the hard one without privileges. If either call
    // fails the old limit simply stays.
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
        r.rlim_cur = r.rlim_max;
        setrlimit(RLIMIT_NOFILE, &r);
    }
}

}  // namespace

// Handles passwd on its own, otherwise reads the options into a list of TNCs, builds the Bridge
// from it and steps it until a stop is requested.
int main(int argc, char** argv) {
    using namespace sola::net;
    using sola::sim::parse_port;
    if (argc >= 2 && std::string(argv[1]) == "passwd") {
        if (argc != 4) return usage_error("passwd wants CALL FILE");
        return set_password(argv[2], argv[3]);
    }
    std::vector<NetTnc> tncs;
    std::optional<std::string> users, partners_path;
    bool log_host = false;
    bool replace_client = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << USAGE;
            return 0;
        }
        // These two take no value, so they are dealt with before the test that demands a following
        // argument.
        if (a == "--log-host" || a == "--replace-client") {
            (a == "--log-host" ? log_host : replace_client) = true;
            continue;
        }
        if ((a != "--tnc" && a != "--listen" && a != "--users" && a != "--partners") ||
            i + 1 >= argc)
            return usage_error("unknown argument or missing value: " + a);
        const std::string v = argv[++i];
        if (a == "--users") {
            users = v;
        } else if (a == "--partners") {
            partners_path = v;
        } else if (a == "--tnc") {
            // Without a colon, substr(0, npos) is the whole argument, which does no harm. The
            // condition below tests for npos before it uses colon + 1, which would wrap round to
            // 0.
            const auto colon = v.rfind(':');
            NetTnc t;
            const auto call = sola::sim::normal_callsign(v.substr(0, colon));
            if (colon == std::string::npos || !call || !parse_port(v.substr(colon + 1), t.port))
                return usage_error("--tnc wants CALL:PORT, not " + v);
            t.call = *call;
            tncs.push_back(t);
        } else {
            if (tncs.empty()) return usage_error("--listen belongs to the --tnc before it");
            // Applies to the latest --tnc, so order counts: in "--tnc JA1BBS:7001 --listen 6300
            // --tnc JA2SOL:7002" only the first TNC takes callers.
            NetTnc& t = tncs.back();
            std::string port = v;
            if (v.starts_with('[')) {  // [IPv6]:PORT
                const auto close = v.find("]:");
                if (close == std::string::npos) return usage_error("--listen wants [ADDRESS]:PORT");
                // For "[::]:6300" the "]:" is found at 3, so the address is the 2 characters from
                // 1, "::", and the port starts at 5. The brackets are needed because the address
                // has colons itself.
                t.listen_address = v.substr(1, close - 1);
                port = v.substr(close + 2);
            } else if (const auto colon = v.rfind(':'); colon != std::string::npos) {
                t.listen_address = v.substr(0, colon);
                port = v.substr(colon + 1);
            }
            if (!parse_port(port, t.listen_port))
                return usage_error("--listen wants [ADDRESS:]PORT, not " + v);
        }
    }
    if (tncs.empty()) return usage_error("no --tnc given");
    // Set after all arguments are read, so that --replace-client works for every TNC wherever it
    // stands on the line.
    for (NetTnc& t : tncs) t.replace_client = replace_client;

    // Installed before the bridge is built, so that a stop asked for during the set-up is seen by
    // the loop's first test.
    sola::sim::install_stop_signals();
    raise_descriptor_limit();
    try {
        std::optional<PartnerTable> partners;
        if (partners_path) partners = load_partner_table(*partners_path);
        const auto to_stderr = [](const std::string& line) {
            std::cerr << "tncnet: " << line << std::endl;
        };
        // Stays an empty function without --log-host, which is how the Bridge is told that no host
        // lines are wanted.
        std::function<void(const std::string&)> to_stdout;
        if (log_host) to_stdout = [](const std::string& line) { std::cout << line << std::endl; };
        Bridge bridge(tncs, users, std::move(partners), to_stderr, to_stdout);
        for (const std::string& l : bridge.listening()) std::cout << l << "\n";
        // Printed once the Bridge is built. The flush sends out the TNC lines above with it, so a
        // program reading through a pipe is not left waiting for them.
        std::cout << "ready" << std::endl;
        while (!sola::sim::stop_requested()) bridge.step(1000);
    } catch (const std::exception& e) {
        // A partner table that cannot be loaded or a Bridge that cannot be built ends here, with
        // the reason on standard error and status 1.
        std::cerr << "tncnet: " << e.what() << "\n";
        return 1;
    }
    // Reached after a requested stop. The bridge is local to the try block, so its links, TNCs and
    // servers are already gone by now.
    return 0;
}
