// The flooding peer: one thread accepts and writes a line of text again and
// again on every connection it has, never reading, until it is destroyed.
#include "support/flood_peer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace sola::e2e {

FloodPeer::FloodPeer() {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listen_fd_, 4) != 0 ||
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("flood peer: no listening socket");
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
}

FloodPeer::~FloodPeer() {
    stop_ = true;
    thread_.join();
    ::close(listen_fd_);
}

void FloodPeer::run() {
    // No CR in it: a line of the flood never ends, as a broken device's
    // stream need not.
    std::string chunk;
    while (chunk.size() < 16384) chunk += "flood flood flood flood flood flood flood flood ";
    std::vector<int> peers;
    while (!stop_) {
        const int c = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (c >= 0) peers.push_back(c);
        std::vector<pollfd> fds{{listen_fd_, POLLIN, 0}};
        for (const int p : peers) fds.push_back({p, POLLOUT, 0});
        ::poll(fds.data(), fds.size(), 20);
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if ((fds[i].revents & POLLOUT) == 0) continue;
            const ssize_t n = ::send(fds[i].fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            if (n > 0) sent_ += static_cast<std::uint64_t>(n);
        }
    }
    for (const int p : peers) ::close(p);
}

long resident_kib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            in >> kib;
            return kib;
        }
        in.ignore(1 << 16, '\n');
    }
    return 0;
}

std::string small_asan_quarantine() {
    const char* asan = std::getenv("ASAN_OPTIONS");
    return "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":quarantine_size_mb=4";
}

}  // namespace sola::e2e
