// A scripted TCP server on 127.0.0.1 for channel tests: one client at a
// time, everything non-blocking so that a test drives both ends from one
// thread. It can stop and start again on the same port.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace sola::testing {

class LoopbackServer {
public:
    explicit LoopbackServer(int port = 0) { listen_on(port); }
    ~LoopbackServer() { stop(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    bool connected() {
        accept_pending();
        return client_ >= 0;
    }
    void send(const std::string& bytes) {
        if (connected()) ::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    // Everything received since the last call (waits up to 10 ms for some).
    std::string take() {
        std::string got;
        if (!connected()) return got;
        pollfd p{client_, POLLIN, 0};
        ::poll(&p, 1, 10);
        char buf[4096];
        for (ssize_t n; (n = ::recv(client_, buf, sizeof buf, MSG_DONTWAIT)) > 0;) {
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    }
    void stop() {
        if (client_ >= 0) ::close(client_);
        if (listen_ >= 0) ::close(listen_);
        client_ = listen_ = -1;
    }
    void restart() {
        stop();
        listen_on(port_);
    }

private:
    void listen_on(int port) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, 4);
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    void accept_pending() {
        if (client_ >= 0 || listen_ < 0) return;
        client_ = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    }

    int listen_ = -1;
    int client_ = -1;
    int port_ = 0;
};

}  // namespace sola::testing
