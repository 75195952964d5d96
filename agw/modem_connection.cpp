// Connecting to the modem and moving frames.
#include "agw/modem_connection.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace sola::agw {

namespace {
// Caps the doubling in start(): successive attempts wait 500, 1000, 2000, 4000, 8000, then 10000
// ms, since 16000 is cut to this.
constexpr Ms LONGEST_PAUSE = 10'000;
}

ModemConnection::ModemConnection(std::string host, int port, AgwLink& link)
    : host_(std::move(host)), port_(port), link_(link) {}

ModemConnection::~ModemConnection() {
    if (connecting_fd_ >= 0) ::close(connecting_fd_);
}

int ModemConnection::fd() const {
    if (conn_) return conn_->fd();
    return connecting_fd_;
}

bool ModemConnection::wants_write() const {
    // A pending connect reports its outcome, success or failure, by the socket turning writable.
    return connecting_fd_ >= 0 || (conn_ && conn_->wants_write());
}

void ModemConnection::start(Ms now) {
    // Set before anything can fail, so every early exit below still waits out the pause before
    // tick() tries again.
    retry_at_ = now + pause_;
    pause_ = std::min(pause_ * 2, LONGEST_PAUSE);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host_.c_str(), std::to_string(port_).c_str(), &hints, &found) != 0) return;
    const int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            found->ai_protocol);
    if (fd >= 0) {
        const int r = ::connect(fd, found->ai_addr, found->ai_addrlen);
        // An immediate success takes the same path as a pending one: writable() finishes both.
        if (r == 0 || errno == EINPROGRESS) {
            connecting_fd_ = fd;
        } else {
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
}

void ModemConnection::tick(Ms now) {
    if (!conn_ && connecting_fd_ < 0 && now >= retry_at_) start(now);
    link_.tick(now);
    if (!conn_) {
        // With no connection the link's frames are taken and dropped, so they don't go out on a
        // later one.
        link_.take_output();
        return;
    }
    for (const Frame& f : link_.take_output()) conn_->write(encode(f));
    if (!conn_->flush()) lost(now);
}

void ModemConnection::writable(Ms now) {
    if (connecting_fd_ >= 0) {
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(connecting_fd_, SOL_SOCKET, SO_ERROR, &err, &len);
        if (err != 0) {
            ::close(connecting_fd_);
            // Back to idle; retry_at_, set in start(), decides when tick() tries again.
            connecting_fd_ = -1;
            return;
        }
        const int one = 1;
        ::setsockopt(connecting_fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        conn_ = std::make_unique<sim::Connection>(connecting_fd_);
        // The descriptor now belongs to conn_, and clearing this keeps the destructor from closing
        // it too.
        connecting_fd_ = -1;
        // A partial frame from the previous connection must not run into the new stream.
        reader_ = FrameReader();
        pause_ = 500;
        link_.connection_up(now);
        // Sends at once whatever the link has queued on coming up.
        tick(now);
        return;
    }
    if (conn_ && !conn_->flush()) lost(now);
}

void ModemConnection::readable(Ms now) {
    if (connecting_fd_ >= 0) {
        writable(now);
        return;
    }
    if (!conn_) return;
    std::string bytes;
    const bool alive = conn_->read_some(bytes);
    reader_.feed(bytes);
    while (auto f = reader_.next()) link_.receive(*f, now);
    // Checked last, so frames that arrived before the close still reach the link.
    if (!alive || reader_.broken()) lost(now);
}

void ModemConnection::lost(Ms now) {
    conn_.reset();
    // pause_ is 500 here, as writable() reset it, so a dropped connection is retried after half a
    // second.
    retry_at_ = now + pause_;
    link_.connection_lost(now);
}

Ms ModemConnection::next_deadline() const {
    Ms next = link_.next_deadline();
    // retry_at_ counts only while idle; otherwise a past value would keep waking the caller.
    if (!conn_ && connecting_fd_ < 0) next = std::min(next, retry_at_);
    return next;
}

}  // namespace sola::agw
