// FBB's files, its first start, its accounts, and its user's commands.
#include "support/fbb_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/faketime.h"

namespace sola::e2e {
namespace {

const char* const DAEMON = "/usr/sbin/xfbbd";
const char* const CONSOLE = "/usr/sbin/xfbbC";
const char* const PACKAGE_CONFIG = "/etc/ax25/fbb";
// What FBB sends when it is ready for the next command. login(), post() and messages() take its
// arrival as the end of an answer.
const std::string PROMPT = "BBS (H for help) >\r\n";
// This name and password go into the configuration files and also to the console in
// make_accounts(), so both places must use the same pair.
const char* const SYSOP = "QB1SYS";
const char* const SYSOP_PASSWORD = "sys1pw";

// The library folders of the package, for the pg, filter, server and tool
// programs it looks for.
std::string package_lib() {
    // The package may sit in a subfolder of /usr/lib that differs between machines, so the first
    // one holding fbb/pg is taken. Without a match the plain path is returned unchecked.
    for (const auto& e : std::filesystem::directory_iterator("/usr/lib")) {
        const auto lib = e.path() / "fbb";
        if (std::filesystem::is_directory(lib / "pg")) return lib.string();
    }
    return "/usr/lib/fbb";
}

}  // namespace

// Drops an LF only directly after a CR; a lone LF stays. "a\r\nb\nc" becomes "a\rb\nc".
std::string cr_lines(const std::string& text) {
    std::string r;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && i > 0 && text[i - 1] == '\r') continue;
        r += text[i];
    }
    return r;
}

// Binds to port 0, which makes the kernel choose a free port, and reads the choice back. The
// socket is closed before returning, so the port is not reserved for the caller.
int free_loopback_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0;
    if (fd >= 0) ::close(fd);
    if (!bound) throw std::runtime_error("no free port");
    return ntohs(a.sin_port);
}

namespace {

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
    return s;
}

// The value of a header line "Name   : value" of FBB's R output.
std::string header(const std::string& out, const std::string& name) {
    // The name must stand at the start of a line, so the search includes the line end before it.
    // messages() puts a CR LF in front of the output to let its first line match too. A missing
    // header gives an empty string.
    const std::size_t at = out.find("\r\n" + name);
    if (at == std::string::npos) return {};
    const std::size_t colon = out.find(": ", at + 2);
    const std::size_t end = out.find("\r\n", colon);
    return trimmed(out.substr(colon + 2, end - colon - 2));
}

// The first start asks before creating each data file; the accounts are
// made at the sysop console of a daemon started for it, one answer after
// FBB's question to it.
const char* const FIRST_START = R"SH(set -e
ip link set lo up 2>/dev/null || true
yes Y | "$DAEMON" -i -n > first.log 2>&1 || true
"$DAEMON" -v > accounts.log 2>&1 &
daemon=$!
trap 'status=$?; set +e; kill $console $daemon 2>/dev/null; wait $daemon; rm -f console.in; exit $status' EXIT
for i in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/3286) 2>/dev/null && break; sleep 0.1; done
mkfifo console.in
"$CONSOLE" -c -r -h 127.0.0.1 -i "$SYSOP" -w "$SYSOP_PASSWORD" < console.in > console.log 2>&1 &
console=$!
exec 4> console.in
count() { grep -a -c -- "$1" console.log || true; }
after() {
  local n; n=$(count "$2")
  printf '%s\n' "$1" >&4
  for i in $(seq 200); do [ "$(count "$2")" -gt "$n" ] && return 0; sleep 0.05; done
  echo "no answer to $1" >&2; exit 1
}
for i in $(seq 200); do [ "$(count 'H for help) >')" -gt 0 ] && break; sleep 0.05; done
after "EU $PARTNER" 'Create it'
after Y 'zip code. >'
after B 'zip code. >'
after M 'zip code. >'
after "W $PARTNER_PASSWORD" 'zip code. >'
after '' 'H for help) >'
after "EU $USER" 'Create it'
after Y 'zip code. >'
after M 'zip code. >'
after "W $USER_PASSWORD" 'zip code. >'
after '' 'H for help) >'
exit 0
)SH";

}  // namespace

// Reports the first thing lacking. Besides FBB itself, start() needs libfaketime for the daemon's
// clock and make_accounts() needs unshare for its network namespace.
std::string FbbPeer::unavailable() {
    if (::access(DAEMON, X_OK) != 0 || ::access(CONSOLE, X_OK) != 0)
        return "FBB is not installed (Debian package fbb: xfbbd, xfbbC)";
    if (testing_support::libfaketime().empty()) return "libfaketime is not installed";
    if (::access("/usr/bin/unshare", X_OK) != 0) return "unshare is not installed";
    return {};
}

// The order matters: the port is written into port.sys, and the daemon that make_accounts() runs
// reads the files written before it. The partner's port goes into forward.sys here, so it must be
// known by now. The daemon for the test itself runs only after start().
FbbPeer::FbbPeer(Options options) : options_(std::move(options)) {
    telnet_port_ = free_loopback_port();
    write_files();
    make_accounts();
}

// daemon_ is null when start() was not called, and no longer running after an explicit stop().
FbbPeer::~FbbPeer() {
    if (daemon_ && daemon_->running()) stop();
}

void FbbPeer::write_files() const {
    // Holds FBB's data, with the configuration beside it in "c". messages() reads the stored texts
    // from below this folder.
    const std::string d = dir_.path() + "/d";
    const std::string lib = package_lib();
    std::ostringstream conf;
    conf << "version = FBB7.0.11\ncallsign = " << options_.call << ".XX.EU\nssid = 0\n"
         << "qraloc = JN03QL\ncity = Test\nname = Test\nsysop = " << SYSOP << "\n"
         << "data = " << d << "\nconfig = " << dir_.path() << "/c\nmessages = " << d
         << "/mail\ncompressed = " << d << "/binmail\nfbbdos = *,*," << d
         << "/fbbdos,*,*,*,*,*\nyapp = " << d << "/fbbdos/yapp\ndocs = " << d << "/docs\n"
         << "pg = " << lib << "/pg\nfdir = " << lib << "/filter\nsdir = " << lib
         << "/server\ntdir = " << lib << "/tool\nimport = " << d
         << "/mail/mail.in\n"
         // 160: batch exchange, and a SID taken only from a BBS-flagged
         // caller; housekeeping 99: never the daily run, which would end
         // the daemon at 02:00.
         << "logs = OK\ntest = NO\nfbbfwd = OK 160\naskinfo = NO\nmask = 3616\n"
         << "security = 0 4 59\nwarning = 255\nhousekeeping = 99\ntimeout = 10 20\n"
         << "maxdownload = 0 0\nlocaltime = 0\nbeacon = 8\nscroll = 1500 1500 1500\n"
         << "fwdheader = [$c] $$:$R\nmaxbids = 30000\nlifetime = 30\nzipcode = 00000\n";
    dir_.write("c/fbb.conf", conf.str());
    // One telnet port bound to loopback only; a forwarding run every minute.
    dir_.write("c/port.sys", "  1 1\n 1 9 127.0.0.1 " + std::to_string(telnet_port_) +
                                 "\n  0 0 0 0 0 0 0 0 00/01 ---- File-fwd.\n"
                                 "  1 4 1 0 250 2 4 10 00/01 TU Telnet\n");
    // Without a login the whole V line is left out, rather than written empty.
    const std::string login =
        options_.forward_login.empty() ? "" : "V " + options_.forward_login + "\n";
    dir_.write("c/forward.sys", "A " + options_.partner + "\nP A\nC C " + options_.partner +
                                    " 127.0.0.1 " + std::to_string(options_.partner_port) + "\n" +
                                    login + "B " + options_.partner + "\nG ALL\nG WW\n-----\n");
    // The partner takes entry 01; entries 02 to 80 are written with a number and no call. Numbers
    // below 10 get a leading zero to keep two digits.
    std::string bbs = "01 " + options_.partner + "\n";
    for (int i = 2; i <= 80; ++i) bbs += (i < 10 ? "0" : "") + std::to_string(i) + " \n";
    dir_.write("c/bbs.sys", bbs);
    dir_.write("c/passwd.sys",
               std::string(SYSOP_PASSWORD) + "\n" + SYSOP + " 63 1023 " + SYSOP_PASSWORD + "\n");
    dir_.write("c/reject.sys", "# nothing refused\n");
    // These files and the language folder are taken as the package installed them. If one is
    // missing, the copy throws and the constructor fails.
    for (const char* f : {"cron.sys", "langue.sys", "redist.sys", "themes.sys"})
        std::filesystem::copy_file(std::string(PACKAGE_CONFIG) + "/" + f, dir_.path() + "/c/" + f);
    std::filesystem::copy(std::string(PACKAGE_CONFIG) + "/lang", dir_.path() + "/c/lang",
                          std::filesystem::copy_options::recursive);
    // One folder for each last digit of a message number; message 137 is looked for in mail7 by
    // messages().
    for (int i = 0; i <= 9; ++i) {
        std::filesystem::create_directories(d + "/mail/mail" + std::to_string(i));
        std::filesystem::create_directories(d + "/binmail/mail" + std::to_string(i));
    }
    for (const char* sub : {"docs", "log", "wp", "oldmail", "sat", "fbbdos/yapp"})
        std::filesystem::create_directories(d + "/" + sub);
}

// Runs FIRST_START, which starts the daemon once with "Y" to its questions, then again with a
// sysop console fed through a FIFO. The same prompt returns after several answers, so the script's
// `after` counts its occurrences before sending a line and waits up to about 10 seconds for one
// more. Answers must therefore keep the order of FBB's questions. The partner's account gets a "B"
// that the user's does not.
void FbbPeer::make_accounts() const {
    ProcessOptions o;
    o.program = "/usr/bin/unshare";
    // As root a network namespace of its own; otherwise in a user namespace.
    o.args = {::geteuid() == 0 ? "-n" : "-rn", "/bin/bash", "-c", FIRST_START};
    // The script reads these as shell variables, so the names must match those in FIRST_START.
    // FBBCONF is how the daemon is pointed at the scratch configuration.
    o.env = {"FBBCONF=" + dir_.path() + "/c/fbb.conf",
             std::string("DAEMON=") + DAEMON,
             std::string("CONSOLE=") + CONSOLE,
             std::string("SYSOP=") + SYSOP,
             std::string("SYSOP_PASSWORD=") + SYSOP_PASSWORD,
             "PARTNER=" + options_.partner,
             std::string("PARTNER_PASSWORD=") + PARTNER_PASSWORD,
             std::string("USER=") + USER,
             std::string("USER_PASSWORD=") + USER_PASSWORD};
    // The script's logs and its FIFO have relative names and so land in the scratch directory,
    // where console.log is read back for the error message.
    o.cwd = dir_.path();
    o.stdin_pipe = false;
    Process p(o);
    // A timeout leaves `code` empty, which also compares unequal to 0, so it is reported as a
    // failure with the number -1.
    if (const auto code = p.wait(60000); code != 0)
        throw std::runtime_error("FBB's accounts were not made (" +
                                 std::to_string(code.value_or(-1)) + "): " + p.err() +
                                 dir_.read("console.log"));
}

void FbbPeer::start() {
    ProcessOptions o;
    // The shell is there for the redirection. Its `exec` puts the daemon in the shell's own
    // process, so that the signals of stop() reach FBB and not a shell in front of it.
    o.program = "/bin/sh";
    // Its own output goes to a file: nobody reads a pipe while it runs.
    o.args = {"-c", std::string("exec ") + DAEMON + " -v -n > fbb.log 2>&1"};
    o.env = {"FBBCONF=" + dir_.path() + "/c/fbb.conf"};
    // The shifted or faster clock is set for this run; make_accounts() passes no such entries to
    // its daemons.
    for (const std::string& e : testing_support::clock_env(options_.faster, options_.date))
        o.env.push_back(e);
    o.cwd = dir_.path();
    o.stdin_pipe = false;
    daemon_ = std::make_unique<Process>(o);
    // Polls the log every 100 ms for about 20 seconds. A daemon that has ended fails at once
    // instead of using up the whole wait, and the log goes into the error.
    for (int waited = 0;; waited += 100) {
        if (log().find("xfbbd ready and running") != std::string::npos) break;
        if (!daemon_->running() || waited > 20000)
            throw std::runtime_error("FBB did not start: " + log());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Needs an earlier start(), since daemon_ is used unchecked. SIGTERM gives FBB 10 seconds to end
// by itself before SIGKILL; the second wait collects the killed process.
void FbbPeer::stop() {
    daemon_->signal(SIGTERM);
    if (!daemon_->wait(10000)) {
        daemon_->signal(SIGKILL);
        daemon_->wait(10000);
    }
}

// start() asks for the log before the shell may have created it, so a missing file counts as an
// empty log.
std::string FbbPeer::log() const {
    return dir_.exists("fbb.log") ? dir_.read("fbb.log") : std::string();
}

std::unique_ptr<TcpLink> FbbPeer::login() {
    std::unique_ptr<TcpLink> link;
    // The port may not accept connections yet, so a failed connection is tried again every 100 ms,
    // for about 10 seconds, before the last error is passed on.
    for (int tries = 0; !link; ++tries) {
        try {
            link = std::make_unique<TcpLink>(telnet_port_);
        } catch (const std::runtime_error&) {
            if (tries > 100) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    if (!link->wait_for("Callsign : ", 10000)) throw std::runtime_error("no FBB login prompt");
    link->send(std::string(USER) + "\r");
    if (!link->wait_for("Password : ", 10000)) throw std::runtime_error("no password prompt");
    link->send(std::string(USER_PASSWORD) + "\r");
    if (!link->wait_for(PROMPT, 10000))
        throw std::runtime_error("FBB refused the login: " + link->received());
    // Takes the greeting and its prompt out of the link. Left there, that prompt could pass for
    // the answer to the next command.
    link->take();
    return link;
}

// The link must be at FBB's prompt with earlier output taken, as login() leaves it. Each step
// waits for FBB's question before sending the next part, and throws with what was received if the
// question does not come.
int FbbPeer::post(TcpLink& user, const std::string& sline, const std::string& subject,
                  const std::string& text) {
    user.send(sline + "\r");
    if (!user.wait_for("Enter the title", 10000))
        throw std::runtime_error("FBB took no " + sline + ": " + user.received());
    user.send(subject + "\r");
    if (!user.wait_for("Enter the text", 10000))
        throw std::runtime_error("FBB asked no text: " + user.received());
    // "/EX" ends the text only at the start of a line, so `text` must end with a CR or be empty.
    user.send(text + "/EX\r");
    if (!user.wait_for(PROMPT, 10000))
        throw std::runtime_error("FBB did not file the message: " + user.received());
    const std::string said = user.take();
    const std::size_t at = said.find("Message # ");
    if (at == std::string::npos) throw std::runtime_error("FBB did not file it: " + said);
    // The number follows the 10 characters of "Message # "; stoi stops at the first character that
    // is not a digit.
    return std::stoi(said.substr(at + 10));
}

// Asks for one number after another and ends after five in a row without a message: with 101 to
// 104 present, it still asks for 105 to 109. The link must be at the prompt, and is back there
// after each number.
std::vector<FbbMessage> FbbPeer::messages(TcpLink& user) {
    std::vector<FbbMessage> all;
    // Numbers start at 101; a run of missing numbers ends the list.
    for (int n = 101, missing = 0; missing < 5; ++n) {
        user.send("R " + std::to_string(n) + "\r");
        // Long texts are paged: the header is all that is read here.
        bool paged = false;
        // Two different endings are possible, the paging question or the prompt, so the received
        // text is checked for both every 20 ms. After about 10 seconds the loop goes on with
        // whatever has come.
        for (int waited = 0; waited < 10000; waited += 20) {
            user.read_for(20);
            const std::string& got = user.received();
            if (got.find("C = remove paging") != std::string::npos) {
                paged = true;
                break;
            }
            if (got.find(PROMPT) != std::string::npos) break;
        }
        if (paged) {
            // Leaves the paged output and waits for the prompt, so that the next R command is not
            // taken as an answer to the paging question.
            user.send("A\r");
            user.wait_for(PROMPT, 10000);
        }
        const std::string out = "\r\n" + user.take();
        const std::string bid = header(out, "BID (MID)");
        // A number counts as missing when its answer has no identifier line. Any message found
        // sets the count back to 0.
        if (bid.empty()) {
            ++missing;
            continue;
        }
        missing = 0;
        FbbMessage m;
        m.number = n;
        m.bid = bid;
        m.from = header(out, "From");
        const std::string to = header(out, "To ");
        // "ALL@WW" is split into "ALL" and "WW". Without an "@" the whole value is the addressee
        // and `at` stays empty.
        m.to = to.substr(0, to.find('@'));
        if (to.find('@') != std::string::npos) m.at = to.substr(to.find('@') + 1);
        m.type = header(out, "Type/Status");
        m.subject = header(out, "Subject");
        char file[32];
        // The path is relative to the scratch directory: message 137 is d/mail/mail7/m_000137.mes.
        std::snprintf(file, sizeof file, "d/mail/mail%d/m_%06d.mes", n % 10, n);
        // The file gives the whole text even where the R output was paged. If it does not exist,
        // the message is still listed, with an empty text.
        if (dir_.exists(file)) m.text = cr_lines(dir_.read(file));
        all.push_back(std::move(m));
    }
    return all;
}

}  // namespace sola::e2e
