// Starting the relay, the modems and the bridge, and the AGW station.
#include "support/direwolf_air.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

#include "tests/support/faketime.h"

namespace sola::e2e {

namespace {

using Clock = std::chrono::steady_clock;
// Counted on this process's own clock and not divided by `faster`, unlike the clocks of the
// programs it starts.
constexpr int START_MS = 20000;
// Low enough to keep two modems on a faster clock light, high enough for
// 1200 bit/s AFSK.
constexpr int SAMPLE_RATE = 11025;

// A port that was free a moment ago. Direwolf takes no port above 49151,
// so not one from the kernel's ephemeral range.
int free_port(int type) {
    // Seeded from pid and time so that test processes running side by side try different ports.
    // Being static, the sequence goes on from call to call, so two calls in a row do not begin
    // with the same candidate.
    static std::mt19937 pick(static_cast<unsigned>(::getpid()) * 7919u +
                             static_cast<unsigned>(Clock::now().time_since_epoch().count()));
    for (int tries = 0; tries < 200; ++tries) {
        // Gives 20000 to 31999, which also stays below 32768, where Linux's ephemeral range begins
        // by default.
        const int port = 20000 + static_cast<int>(pick() % 12000);
        const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        // The trial bind uses the caller's socket type because UDP and TCP have separate port
        // spaces: a number taken in one may be free in the other.
        const bool free = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        if (fd >= 0) ::close(fd);
        if (free) return port;
    }
    throw std::runtime_error("no free port");
}

// Never negative, since poll() takes a negative time-out as "wait for ever". Less than a whole
// millisecond left counts as 0, which the wait loops read as time up.
int ms_until(Clock::time_point end) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// The program with its output into a file rather than a pipe: a modem or a
// bridge that logs every frame would stall on a full pipe nobody reads.
ProcessOptions into_file(ProcessOptions o, const std::string& log) {
    // With `sh -c`, the word after the script becomes $0 and the rest "$@", so program and
    // arguments pass through without quoting. The exec replaces the shell, so a later SIGTERM
    // reaches the program itself. The log path stands in single quotes and so must not contain
    // one.
    std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" >'" + log + "' 2>&1", o.program};
    args.insert(args.end(), o.args.begin(), o.args.end());
    o.program = "/bin/sh";
    o.args = std::move(args);
    return o;
}

// A file that does not exist yet reads as empty, so a wait may begin before the program has opened
// its log.
std::string read_log(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Waits until the file holds text at or after `from`; where it ends, or npos.
std::size_t wait_in_file(const std::string& path, std::string_view text, std::size_t from,
                         int timeout_ms) {
    // The file is read anew on each round, and the deadline is checked only after a search, so
    // even a time-out of 0 looks once. A `from` beyond the present end finds nothing and is no
    // error.
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const std::string log = read_log(path);
        if (const std::size_t at = log.find(text, from); at != std::string::npos)
            return at + text.size();
        if (ms_until(end) == 0) return std::string::npos;
        ::usleep(10000);
    }
}

}  // namespace

bool direwolf_installed() {
    return ::access("/usr/bin/direwolf", X_OK) == 0;
}

// Ports and configuration files are settled first for all modems, because the relay takes every
// station on its one command line. Then the relay starts, and the modems after it.
DirewolfAir::DirewolfAir(Options options) : faster_(options.faster) {
    ProcessOptions relay;
    relay.program = program_path("audiorelay");
    relay.args = {"--rate", std::to_string(SAMPLE_RATE)};
    relay.env = testing_support::faster_clock_env(faster_);
    relay.cwd = dir_.path();
    relay.stdin_pipe = false;
    std::vector<std::string> configs;
    for (std::size_t i = 0; i < options.modems.size(); ++i) {
        // "QA1DIG*" gives MYCALL QA1DIG and, further down, the CDIGIPEAT line; the star itself
        // must not reach the configuration.
        std::string call = options.modems[i];
        const bool digipeater = call.ends_with("*");
        if (digipeater) call.pop_back();
        const int udp = free_port(SOCK_DGRAM);
        const int agw = free_port(SOCK_STREAM);
        const std::string fifo = "tx" + std::to_string(i);
        // The modem's ADEVICE line names the same pair: it hears on the UDP port and transmits
        // into the FIFO. The FIFO name is relative, so relay and modems must share dir_ as their
        // working directory.
        relay.args.insert(relay.args.end(), {"--station", fifo + ":" + std::to_string(udp)});
        agw_ports_.push_back(agw);
        std::ostringstream c;
        c << "ADEVICE udp:" << udp << " file:" << fifo << ",raw\n"
          << "ARATE " << SAMPLE_RATE << "\nACHANNELS 1\nCHANNEL 0\nMYCALL " << call
          << "\nMODEM 1200\nTXDELAY 30\nTXTAIL 10\nFRACK 3\nRETRY 10\nPACLEN 256\n"
          << "MAXFRAME 4\nMAXV22 0\nAGWPORT " << agw << "\nKISSPORT 0\n";
        if (digipeater) c << "CDIGIPEAT 0 0\n";
        const std::string name = "modem" + std::to_string(i) + ".conf";
        dir_.write(name, c.str());
        configs.push_back(name);
    }
    // The relay makes the FIFOs before a modem could make them files.
    relay_ = std::make_unique<Process>(relay);
    if (!relay_->wait_for_out("ready\n", START_MS))
        throw std::runtime_error("audiorelay did not start: " + relay_->err());
    for (const std::string& conf : configs) {
        ProcessOptions m;
        m.program = "/usr/bin/direwolf";
        m.args = {"-t", "0", "-q", "d", "-T", "%H:%M:%S", "-c", conf};
        m.env = testing_support::faster_clock_env(faster_);
        m.cwd = dir_.path();
        m.stdin_pipe = false;
        // Kept already wrapped, so that restart() runs the same command with the same ports. The
        // log name must agree with log_path().
        modem_options_.push_back(into_file(m, dir_ / (conf + ".log")));
        modems_.push_back(std::make_unique<Process>(modem_options_.back()));
    }
    // Waiting only after all are started lets the modems come up side by side.
    for (std::size_t i = 0; i < modems_.size(); ++i) wait_ready(i);
}

// Searches the log from its beginning, so it is right only for a log that holds the present
// process's output alone.
void DirewolfAir::wait_ready(std::size_t modem) {
    if (wait_in_file(log_path(modem), "Ready to accept AGW client", 0, START_MS) ==
        std::string::npos)
        throw std::runtime_error("direwolf did not start: " + log(modem));
}

std::string DirewolfAir::log_path(std::size_t modem) const {
    return dir_ / ("modem" + std::to_string(modem) + ".conf.log");
}

void DirewolfAir::restart(std::size_t modem) {
    // The old modem has to end before the new one starts, as both use the ports in the same
    // configuration file. agw_port() therefore stays valid, but an AgwStation connected to the old
    // process loses its connection and must be made anew.
    modems_.at(modem)->signal(SIGTERM);
    modems_[modem]->wait(5000);
    std::remove(log_path(modem).c_str());  // its "Ready" must not count for the new one
    modems_[modem] = std::make_unique<Process>(modem_options_[modem]);
    wait_ready(modem);
}

DirewolfAir::~DirewolfAir() {
    // All modems get the signal before the first wait, so they end side by side. The relay goes
    // last because the modems' audio runs through it.
    for (auto& m : modems_) m->signal(SIGTERM);
    for (auto& m : modems_) m->wait(5000);
    relay_->signal(SIGTERM);
    relay_->wait(5000);
}

std::string DirewolfAir::log(std::size_t modem) {
    return read_log(log_path(modem));
}

TncBridge::TncBridge(int agw_port, const std::vector<std::string>& calls, int faster)
    : TncBridge(
          "tncagw",
          [&] {
              std::vector<std::string> args = {"--agw", "127.0.0.1:" + std::to_string(agw_port),
                                               "--log-frames"};
              for (const std::string& call : calls) args.insert(args.end(), {"--tnc", call + ":0"});
              return args;
          }(),
          faster) {}

TncBridge::TncBridge(const std::string& program, std::vector<std::string> args, int faster)
    : program_(program) {
    ProcessOptions o;
    o.program = program_path(program);
    o.args = std::move(args);
    o.env = testing_support::faster_clock_env(faster);
    o.stdin_pipe = false;
    log_path_ = dir_ / (program + ".log");
    process_ = std::make_unique<Process>(into_file(o, log_path_));
    if (wait_in_file(log_path_, "ready\n", 0, START_MS) == std::string::npos)
        throw std::runtime_error(program + " did not start: " + log());
    // The log is read once, right after "ready", so the bridge has to print its "tnc" lines before
    // that word.
    std::istringstream lines(log());
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        Tnc t;
        std::string word;
        // "tnc QA9BBS-1 24001 modem0" gives call QA9BBS-1, port 24001 and where "modem0". Lines
        // with fewer than four words, a port that is no number or another first word are passed
        // over.
        if (words >> word >> t.call >> t.port >> t.where && word == "tnc") tncs_.push_back(t);
    }
}

TncBridge::~TncBridge() {
    process_->signal(SIGTERM);
    process_->wait(10000);
}

int TncBridge::port(std::string_view call) const {
    for (const Tnc& t : tncs_)
        if (t.call == call) return t.port;
    throw std::runtime_error("no bridged TNC " + std::string(call));
}

std::string TncBridge::where(std::string_view call) const {
    for (const Tnc& t : tncs_)
        if (t.call == call) return t.where;
    throw std::runtime_error("no bridged TNC " + std::string(call));
}

// In the form of a DEVICE value, for BbsOptions::devices.
std::string TncBridge::device(std::string_view call) const {
    return "rfc2217://127.0.0.1:" + std::to_string(port(call));
}

bool TncBridge::wait_log(std::string_view text, int timeout_ms) {
    const std::size_t end = wait_in_file(log_path_, text, waited_, timeout_ms);
    if (end == std::string::npos) return false;
    // Moves on only after a find, so a wait that timed out can be repeated without missing
    // anything.
    waited_ = end;
    return true;
}

std::string TncBridge::log() const {
    return read_log(log_path_);
}

AgwStation::AgwStation(int agw_port, std::string call) : call_(std::move(call)) {
    // Close-on-exec keeps programs started later from inheriting the connection and holding it
    // open.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(agw_port));
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        throw std::runtime_error("cannot reach AGW port " + std::to_string(agw_port));
}

AgwStation::~AgwStation() {
    // A link left up would stay up at the far end until its poll.
    if (!remote_.empty()) disconnect();
    ::close(fd_);
}

// send() may take only part of a frame, so the rest is sent until none is left. MSG_NOSIGNAL makes
// a closed connection an exception here instead of a SIGPIPE that would end the test program.
void AgwStation::put(const agw::Frame& f) {
    std::string bytes = agw::encode(f);
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) throw std::runtime_error("AGW send failed");
        bytes.erase(0, static_cast<std::size_t>(n));
    }
}

// One poll and at most one read. A frame cut off at the end of the buffer waits in reader_ for the
// next call, so true means that bytes came, not that a frame was completed. Every wait goes
// through here, so data, notices and heard frames are all kept whichever of them is being waited
// for.
bool AgwStation::pump(int timeout_ms) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return false;
    char buf[8192];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n <= 0) throw std::runtime_error("the modem closed its AGW connection");
    reader_.feed(std::string_view(buf, static_cast<std::size_t>(n)));
    while (auto f = reader_.next()) {
        // Data counts only from the station in remote_; from others it is dropped. remote_ must
        // therefore be set before the data is read.
        if (f->kind == 'D' && f->from == remote_) {
            received_ += f->data;
        } else if (f->kind == 'K') {
            // The first byte stands before the AX.25 frame and is not part of it.
            heard_ += f->data.substr(1);
        } else if (f->kind == 'C' || f->kind == 'd') {
            notices_.push_back(*f);
        }
    }
    return true;
}

std::optional<agw::Frame> AgwStation::wait_notice(
    const std::function<bool(const agw::Frame&)>& match, int timeout_ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Notices stored by earlier pumps are looked at first, so one that came during another
        // wait still counts.
        for (const agw::Frame& n : notices_) {
            if (!match(n)) continue;
            // Copied before the clear, because n refers into notices_.
            agw::Frame found = n;
            notices_.clear();
            return found;
        }
        if (ms_until(end) == 0) return std::nullopt;
        pump(ms_until(end));
    }
}

std::string AgwStation::connect(const std::string& to, int timeout_ms,
                                const std::vector<std::string>& via) {
    agw::Frame f;
    f.kind = via.empty() ? 'C' : 'v';
    f.from = call_;
    f.to = to;
    if (!via.empty()) {
        // A count byte, then ten bytes for each digipeater, padded with NULs: two of them make 21
        // bytes.
        f.data = std::string(1, static_cast<char>(via.size()));
        for (std::string d : via) {
            d.resize(10, '\0');
            f.data += d;
        }
    }
    // Set before the call goes out, so that data arriving in the same read as the connect notice
    // is kept.
    remote_ = to;
    put(f);
    const auto answer = wait_notice([&](const agw::Frame& n) { return n.from == to; }, timeout_ms);
    // A refusal or a time-out leaves no link, so the destructor must not try to end one. A refusal
    // still returns its text, so a non-empty answer alone does not mean connected.
    if (!answer || answer->kind == 'd') remote_.clear();
    return answer ? answer->data : std::string();
}

// In frames of at most 256 bytes: the modem drops the connection of a
// client that gives it a longer one.
void AgwStation::send(std::string_view bytes) {
    constexpr std::size_t PACLEN = 256;
    // 600 bytes go out as 256, 256 and 88; empty input sends nothing.
    for (std::size_t at = 0; at < bytes.size(); at += PACLEN) {
        agw::Frame f;
        f.kind = 'D';
        f.pid = 0xF0;
        f.from = call_;
        f.to = remote_;
        f.data = std::string(bytes.substr(at, PACLEN));
        put(f);
    }
}

void AgwStation::disconnect() {
    agw::Frame f;
    f.kind = 'd';
    f.from = call_;
    f.to = remote_;
    put(f);
    // remote_ is needed for matching the notice and is cleared only when that comes. Without it
    // within 10 seconds, the link still counts as up.
    wait_disconnected(10000);
}

// Found text is not used up: a second wait for the same text succeeds at once unless `from` is
// moved on, for example to an earlier received().size().
bool AgwStation::wait_for(std::string_view text, int timeout_ms, std::size_t from) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (received_.find(text, from) == std::string::npos) {
        if (ms_until(end) == 0) return false;
        pump(ms_until(end));
    }
    return true;
}

std::string AgwStation::wait_disconnected(int timeout_ms) {
    const auto notice = wait_notice(
        [this](const agw::Frame& n) { return n.kind == 'd' && n.from == remote_; }, timeout_ms);
    if (!notice) return {};
    remote_.clear();
    return notice->data;
}

// Does not wait for the modem's answer, which pump() reads and drops.
void AgwStation::accept_calls() {
    agw::Frame f;
    f.kind = 'X';
    f.from = call_;
    put(f);
}

std::string AgwStation::wait_called(int timeout_ms) {
    const auto call = wait_notice(
        [](const agw::Frame& n) {
            // The wording tells a call from another station apart from the answer to our own
            // connect(), which is also a 'C' frame.
            return n.kind == 'C' && n.data.find("CONNECTED To") != std::string::npos;
        },
        timeout_ms);
    if (!call) return {};
    remote_ = call->from;
    return remote_;
}

// Until the modem has this request, heard_ stays empty and wait_heard() can only time out.
void AgwStation::hear_raw_frames() {
    agw::Frame f;
    f.kind = 'k';
    put(f);
}

// Searches everything heard since the station was made, so a text heard before the call also
// counts.
bool AgwStation::wait_heard(std::string_view text, int timeout_ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (heard_.find(text) == std::string::npos) {
        if (ms_until(end) == 0) return false;
        pump(ms_until(end));
    }
    return true;
}

}  // namespace sola::e2e
