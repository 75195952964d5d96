// Loopback sockets, non-blocking throughout.
#include "sim/net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace sola::sim {

namespace {

// The flags are read first so that the others set on the descriptor survive.
void non_blocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Lines go out as they are written, not gathered by Nagle's algorithm.
void no_delay(int fd) {
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// 127.0.0.1:port.
sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    return a;
}

}  // namespace

// Opens, binds and listens, or throws with a message naming the address. A constructor that throws
// gets no destructor call, so each failure path has to release the address list and the socket
// itself.
Listener::Listener(const std::string& address, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The address and port must be numeric, so no name lookup can stall the start; with AF_UNSPEC
    // both IPv4 and IPv6 addresses work.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string where = address + ":" + std::to_string(port);
    if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        throw std::runtime_error("cannot listen on " + where + ": not an address");
    fd_ = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        freeaddrinfo(found);
        throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    }
    const int one = 1;
    // Lets a restarted program take its port again while connections of the former run are still
    // in TIME_WAIT.
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Many callers may arrive at once; the kernel keeps them until accepted.
    const bool bound =
        bind(fd_, found->ai_addr, found->ai_addrlen) == 0 && listen(fd_, SOMAXCONN) == 0;
    freeaddrinfo(found);
    if (!bound) {
        const std::string why = std::strerror(errno);
        ::close(fd_);
        throw std::runtime_error("cannot listen on " + where + ": " + why);
    }
    // With port 0 the kernel chose the number, so it is read back from the socket. Going through
    // getnameinfo avoids separate code for the IPv4 and IPv6 address layouts.
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    char service[NI_MAXSERV] = "0";
    getnameinfo(reinterpret_cast<sockaddr*>(&a), len, nullptr, 0, service, sizeof service,
                NI_NUMERICSERV);
    port_ = std::atoi(service);
    non_blocking(fd_);
}

Listener::~Listener() {
    if (fd_ >= 0) ::close(fd_);
}

// Returns a non-blocking socket that the caller must close or hand to a Connection, or a negative
// value when nobody is waiting.
int Listener::accept_one(std::string* from) const {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    const int fd =
        accept4(fd_, reinterpret_cast<sockaddr*>(&a), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return fd;
    no_delay(fd);
    if (from) {
        char host[NI_MAXHOST] = "?";
        getnameinfo(reinterpret_cast<sockaddr*>(&a), len, host, sizeof host, nullptr, 0,
                    NI_NUMERICHOST);
        *from = host;
    }
    return fd;
}

// The connect itself blocks, and only then does the socket become non-blocking, so the caller gets
// a connected descriptor to own, or -1.
int connect_loopback(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in a = loopback(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0) {
        ::close(fd);
        return -1;
    }
    no_delay(fd);
    non_blocking(fd);
    return fd;
}

Connection::Connection(int fd) : fd_(fd) {}

Connection::~Connection() {
    close();
}

// May be called twice: the -1 keeps a second call from closing a descriptor number reused
// meanwhile. Output not yet flushed is lost.
void Connection::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    outbuf_.clear();
}

// False means the peer closed or the socket failed, yet `into` may hold bytes read before that, so
// use them first. The limit lets a fast sender not keep the loop here; the last read may pass it
// by up to 4095 bytes.
bool Connection::read_some(std::string& into) {
    if (fd_ < 0) return false;
    char buf[4096];
    for (std::size_t got = 0; got < READ_MAX;) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) {
            into.append(buf, static_cast<std::size_t>(n));
            got += static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    return true;
}

bool Connection::peer_gone() const {
    if (fd_ < 0) return true;
    // A zero timeout makes this a mere look. POLLRDHUP shows the hang-up even while unread bytes
    // wait, without consuming them.
    pollfd p{fd_, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Only queues; nothing is sent until flush.
void Connection::write(std::string_view bytes) {
    if (fd_ >= 0) outbuf_ += bytes;
}

// True means the connection still stands, with the queue empty or the socket full and the rest
// kept for the next call. False means it is closed or broken.
bool Connection::flush() {
    while (fd_ >= 0 && !outbuf_.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error here instead of a SIGPIPE that
        // would end the program.
        const ssize_t n = ::send(fd_, outbuf_.data(), outbuf_.size(), MSG_NOSIGNAL);
        if (n > 0) {
            outbuf_.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        return false;
    }
    return fd_ >= 0;
}

bool parse_port(std::string_view text, int& port) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // Five digits at most keep stoi within range. "70000" is still written to port before the
    // result is false, so callers must check the result; 0 is accepted.
    port = std::stoi(std::string(text));
    return port <= 65535;
}

}  // namespace sola::sim
