// The TCP stream channel: non-blocking connect, reconnect with a growing
// pause, and the send and receive buffers.
#include "platform/serial/stream_channel.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/clock.h"
#include "platform/io_wait.h"

namespace sola::platform {
namespace {
// More than this many wire bytes unsent and the transmitter is not ready:
// the caller waits (yielding) instead of the buffer growing.
constexpr std::size_t OUT_LIMIT = 16384;
constexpr std::size_t READ_CHUNK = 4096;
// While this much waits unread, the socket is not read: its buffer fills
// and TCP holds the peer back, so that a device that never pauses costs
// no more memory than this.
constexpr std::size_t RX_LIMIT = 4096;
// A lookup or a connection attempt under way tells of its end through
// nothing the idle sleep watches: it is looked at again this soon.
constexpr int PENDING_LOOK_MS = 5;
}  // namespace

StreamChannel::StreamChannel(std::string host, std::string port)
    : host_(std::move(host)), port_(std::move(port)) {
    hints_.ai_family = AF_UNSPEC;
    hints_.ai_socktype = SOCK_STREAM;
}

StreamChannel::~StreamChannel() {
    cancel_wake(this);
    if (state_ == State::Resolving && ::gai_cancel(&lookup_) != EAI_CANCELED) {
        // Already running: it writes into lookup_, so it must end first.
        const gaicb* list[] = {&lookup_};
        ::gai_suspend(list, 1, nullptr);
    }
    if (lookup_.ar_result != nullptr) ::freeaddrinfo(lookup_.ar_result);
    if (fd_ >= 0) {
        unwatch_fd(fd_);
        ::close(fd_);
    }
}

void StreamChannel::start_lookup() {
    // The name is looked up again on each attempt, so that a peer that
    // moved is found; the lookup runs beside us, as a name server that does
    // not answer would otherwise stop every port for seconds.
    lookup_ = gaicb{};
    lookup_.ar_name = host_.c_str();
    lookup_.ar_service = port_.c_str();
    lookup_.ar_request = &hints_;
    gaicb* list[] = {&lookup_};
    if (::getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0) {
        drop();
        return;
    }
    state_ = State::Resolving;
}

void StreamChannel::start_connect(const addrinfo& a) {
    fd_ = ::socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol);
    if (fd_ < 0) {
        drop();
        return;
    }
    if (::connect(fd_, a.ai_addr, a.ai_addrlen) == 0) {
        finish_connect();
    } else if (errno == EINPROGRESS) {
        state_ = State::Connecting;
    } else {
        drop();
    }
}

void StreamChannel::finish_connect() {
    // A serial line has no delay of its own: without this, a short answer
    // waits for the peer's delayed acknowledgement (40 ms) behind Nagle.
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    state_ = State::Up;
    opened();
    pause_ = FIRST_PAUSE;
    cancel_wake(this);
    watch_fd(fd_);
    on_up();
}

void StreamChannel::drop() {
    if (fd_ >= 0) {
        unwatch_fd(fd_);
        ::close(fd_);
        fd_ = -1;
    }
    // What belonged to the dead connection goes with it; the settings stay
    // and are sent again to the next one.
    state_ = State::Down;
    rx_.clear();
    out_.clear();
    queued_.clear();
    next_attempt_ = std::chrono::steady_clock::now() + pause_;
    wake_at(this, steady_ms() + pause_.count());  // the idle server tries again then too
    pause_ = std::min(pause_ * 2, MAX_PAUSE);
}

void StreamChannel::pump(bool for_data) {
    if (state_ == State::Down) {
        if (std::chrono::steady_clock::now() < next_attempt_) return;
        start_lookup();
    }
    if (state_ == State::Resolving) {
        const int rc = ::gai_error(&lookup_);
        if (rc == EAI_INPROGRESS) {
            wake_at(this, steady_ms() + PENDING_LOOK_MS);
            return;
        }
        addrinfo* found = lookup_.ar_result;
        lookup_.ar_result = nullptr;
        if (rc != 0 || found == nullptr) {
            drop();
            return;
        }
        start_connect(*found);
        ::freeaddrinfo(found);
    }
    if (state_ == State::Connecting) {
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, 0) <= 0) {
            wake_at(this, steady_ms() + PENDING_LOOK_MS);
            return;
        }
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            drop();
            return;
        }
        finish_connect();
    }
    if (state_ != State::Up) return;
    const auto now = std::chrono::steady_clock::now();
    if (rx_.size() < RX_LIMIT && (for_data || now - last_recv_ >= RECV_GAP)) {
        last_recv_ = now;
        receive();
        if (state_ != State::Up) return;
    }
    flush_out();
}

void StreamChannel::receive() {
    std::uint8_t buf[READ_CHUNK];
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n > 0) {
        on_input(std::span<const std::uint8_t>(buf, static_cast<std::size_t>(n)), rx_);
    } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        drop();
    }
}

void StreamChannel::flush_out() {
    if (state_ != State::Up || out_.empty()) return;
    const ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL);
    if (n > 0) {
        out_.erase(out_.begin(), out_.begin() + n);
    } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        drop();
    }
}

void StreamChannel::on_input(std::span<const std::uint8_t> in, std::deque<std::uint8_t>& rx) {
    rx.insert(rx.end(), in.begin(), in.end());
}

void StreamChannel::encode(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& wire) {
    wire.insert(wire.end(), data.begin(), data.end());
}

void StreamChannel::send_control(std::span<const std::uint8_t> bytes) {
    if (state_ != State::Up) return;
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    flush_out();
}

void StreamChannel::configure(int baud) {
    baud_ = baud;
}

void StreamChannel::set_flow_control(bool on) {
    flow_ = on;
}

void StreamChannel::flush() {
    pump();
    rx_.clear();
    queued_.clear();
}

std::size_t StreamChannel::waiting() {
    if (rx_.empty()) pump(true);
    return rx_.size();
}

bool StreamChannel::read_byte(std::uint8_t& b) {
    if (rx_.empty()) pump(true);
    if (rx_.empty()) return false;
    b = rx_.front();
    rx_.pop_front();
    return true;
}

void StreamChannel::write_byte(std::uint8_t b) {
    if (state_ != State::Up) return;
    if (held_) {
        queued_.push_back(b);
        return;
    }
    encode(std::span<const std::uint8_t>(&b, 1), out_);
    flush_out();
}

bool StreamChannel::tx_ready() {
    pump();
    return up() && !held_ && out_.size() < OUT_LIMIT;
}

bool StreamChannel::tx_empty() {
    pump();
    return up() && out_.empty() && queued_.empty();
}

void StreamChannel::hold() {
    held_ = true;
}

void StreamChannel::release() {
    held_ = false;
    if (queued_.empty()) return;
    encode(queued_, out_);
    queued_.clear();
    flush_out();
}

bool StreamChannel::exists() {
    pump();
    return up();
}

}  // namespace sola::platform
