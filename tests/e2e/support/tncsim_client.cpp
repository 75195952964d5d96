// Starting tncsim, its control port and the caller port, over loopback.
#include "support/tncsim_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "tests/support/faketime.h"

namespace sola::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative time-out as "wait for ever". Fractions are cut
// off, so less than a millisecond left counts as none.
int ms_until(Clock::time_point end) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

TcpLink::TcpLink(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        throw std::runtime_error("cannot connect to 127.0.0.1:" + std::to_string(port) + ": " +
                                 std::strerror(errno));
    }
}

TcpLink::~TcpLink() {
    if (fd_ >= 0) ::close(fd_);
}

void TcpLink::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // send may take only part of the bytes, hence the loop. With MSG_NOSIGNAL a peer that has
        // gone gives an error, thrown below, instead of a SIGPIPE that would end the test program.
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("send failed: " + std::string(std::strerror(errno)));
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Makes at most one read of up to 4096 bytes. False covers a time-out, a failed poll and a closed
// link alike, so callers look at closed_ to tell them apart.
bool TcpLink::read_once(int timeout_ms) {
    if (closed_) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return false;
    char buf[4096];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    // A read error, such as a reset, counts as the peer's close. What came before stays in
    // received_.
    if (n <= 0) {
        closed_ = true;
        return false;
    }
    received_.append(buf, static_cast<std::size_t>(n));
    return true;
}

bool TcpLink::wait_for(std::string_view text, int timeout_ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    // The buffer is searched before any read, so text that came earlier matches at once, even on a
    // closed link; call take() first when only new text should count. Searching the whole buffer
    // also finds text split over two reads.
    while (received_.find(text) == std::string::npos) {
        if (closed_ || ms_until(end) == 0) return false;
        read_once(ms_until(end));
    }
    return true;
}

// Data does not end the wait: it lasts the full time unless the peer closes.
void TcpLink::read_for(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!closed_ && ms_until(end) > 0) read_once(ms_until(end));
}

bool TcpLink::wait_closed(int timeout_ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!closed_ && ms_until(end) > 0) read_once(ms_until(end));
    return closed_;
}

std::string TcpLink::take() {
    std::string r = std::move(received_);
    // A moved-from string has an unspecified value, so it is emptied explicitly.
    received_.clear();
    return r;
}

TncSim::TncSim(const Options& options) {
    ProcessOptions o;
    o.program = program_path("tncsim");
    for (const std::string& call : options.tncs) {
        o.args.push_back("--tnc");
        // Port 0 lets the system choose a free port; the number is read back from tncsim's output
        // below.
        o.args.push_back(call + ":0");
    }
    o.args.insert(o.args.end(), {"--caller-port", "0", "--control-port", "0"});
    if (options.utf8) o.args.push_back("--utf8");
    o.args.insert(o.args.end(), options.args.begin(), options.args.end());
    // libfaketime speeds up the clock and poll's time-outs alike.
    o.env = testing_support::faster_clock_env(options.faster);
    o.env.insert(o.env.end(), options.env.begin(), options.env.end());
    o.stdin_pipe = false;
    process_ = std::make_unique<Process>(o);
    // The ports are parsed from the output collected so far, so their lines must have been printed
    // by the time "ready" appears.
    if (!process_->wait_for_out("ready\n", 10000)) {
        throw std::runtime_error("tncsim did not start: " + process_->err());
    }
    std::istringstream lines(process_->out());
    // Reads word by word: "tnc JA1BBS 40001" stores that pair, and a word that is no known kind,
    // such as "ready", is skipped.
    for (std::string kind; lines >> kind;) {
        if (kind == "tnc") {
            std::string call;
            int port = 0;
            lines >> call >> port;
            tnc_ports_.emplace_back(call, port);
        } else if (kind == "caller") {
            lines >> caller_port_;
        } else if (kind == "control") {
            lines >> control_port_;
        }
    }
    control_ = std::make_unique<TcpLink>(control_port_);
}

TncSim::~TncSim() {
    // send throws when the simulator has gone, and an exception leaving a destructor would end the
    // whole test program.
    try {
        control_->send("SHUTDOWN\n");
        process_->wait(10000);
    } catch (const std::exception&) {
        // Gone already; the process object kills whatever is left.
    }
}

int TncSim::tnc_port(std::string_view call) const {
    // The callsign must match exactly, case included; an unknown one throws rather than giving a
    // port that cannot work.
    for (const auto& [c, port] : tnc_ports_) {
        if (c == call) return port;
    }
    throw std::runtime_error("no simulated TNC " + std::string(call));
}

std::string TncSim::device(std::string_view call) const {
    return "rfc2217://127.0.0.1:" + std::to_string(tnc_port(call));
}

std::string TncSim::control(std::string_view line) {
    // Held until the answer has been taken, so that no thread reads the answer to another's
    // command.
    const std::lock_guard turn(control_turn_);
    control_->send(std::string(line) + "\n");
    // Commands that wait for the simulation carry their own time-out; this
    // one only guards against a simulator that has gone away.
    if (!control_->wait_for("\n", 60000))
        throw std::runtime_error("no answer to " + std::string(line));
    // Emptying the buffer keeps this answer's newline from satisfying the next command's wait.
    // Anything after the first newline is dropped, so an answer must fit on one line.
    std::string all = control_->take();
    const std::size_t nl = all.find('\n');
    return all.substr(0, nl);
}

// The time-out applies to each of the three waits, so with the default 5000 a call can take up to
// 15 seconds. An empty target sends a bare line end. Nothing is taken from the link, so the whole
// dialogue stays in received() for the test to examine.
bool Caller::connect(std::string_view call, std::string_view target, int timeout_ms) {
    if (!link_.wait_for("Callsign: ", timeout_ms)) return false;
    link_.send(std::string(call) + "\r\n");
    if (!link_.wait_for("Connect to: ", timeout_ms)) return false;
    link_.send(std::string(target) + "\r\n");
    return link_.wait_for("*** CONNECTED", timeout_ms);
}

}  // namespace sola::e2e
