// 500 connections opened at once at tncnet and left silent, end to end:
// the real server with port 1 behind tncnet and port 2 behind tncsim, on a
// clock ten times as fast (the 60 s login time-out passes in 6 s). The
// figures: the bridge's resident memory with them all open (budget 32 MiB),
// how long each stayed before the bridge closed it (the login time-out),
// and the time from a JP on port 2 to the first line of its answer
// meanwhile (budget 100 ms).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/net_bbs.h"

using namespace sola::e2e;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int CONNECTIONS = 500;
constexpr int FASTER = 10;

// VmRSS or VmHWM of a process, in KiB.
long memory_kib(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

int open_to(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return fd;
}

}  // namespace

int main() {
    NetBbs net(2, FASTER);
    auto user = net.bbs.call("QA2XYZ", 2);
    if (!user->wait_for(" >\r\n", 20000)) {
        std::printf("tncnet_silent: no prompt on port 2\n");
        return 1;
    }
    const pid_t bridge = net.bridge.pid();
    const long before = memory_kib(bridge, "VmRSS");
    const auto opened = Clock::now();
    std::vector<int> fds;
    for (int i = 0; i < CONNECTIONS; ++i) fds.push_back(open_to(net.listen_port()));
    std::vector<double> closed_after(CONNECTIONS, -1);
    std::vector<double> answers;
    long rss_open = 0;
    int open = CONNECTIONS;
    auto next_command = Clock::now();
    while (open > 0 && Clock::now() - opened < std::chrono::seconds(30)) {
        std::vector<pollfd> p;
        for (int i = 0; i < CONNECTIONS; ++i)
            if (closed_after[i] < 0) p.push_back(pollfd{fds[i], POLLIN, 0});
        ::poll(p.data(), p.size(), 50);
        const double seconds =
            std::chrono::duration<double>(Clock::now() - opened).count() * FASTER;
        for (const pollfd& q : p) {
            if (!q.revents) continue;
            char buf[256];
            if (::read(q.fd, buf, sizeof buf) > 0) continue;  // a prompt: stays silent
            const auto i = std::find(fds.begin(), fds.end(), q.fd) - fds.begin();
            closed_after[i] = seconds;
            --open;
        }
        if (open == CONNECTIONS) rss_open = std::max(rss_open, memory_kib(bridge, "VmRSS"));
        if (Clock::now() >= next_command) {
            user->link().take();
            const auto sent = Clock::now();
            user->send_line("JP");
            if (user->wait_for("Port[", 10000))
                answers.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
            user->wait_for(" >\r\n", 10000);
            next_command = Clock::now() + std::chrono::milliseconds(200);
        }
    }
    for (const int fd : fds) ::close(fd);
    std::vector<double> stayed;
    for (const double s : closed_after)
        if (s >= 0) stayed.push_back(s);
    std::sort(stayed.begin(), stayed.end());
    std::sort(answers.begin(), answers.end());
    std::printf(
        "tncnet_silent: resident memory %ld KiB before, %ld KiB with %d silent "
        "connections, peak %ld KiB (budget 32768 KiB)\n",
        before, rss_open, CONNECTIONS, memory_kib(bridge, "VmHWM"));
    if (!stayed.empty())
        std::printf(
            "tncnet_silent: %zu of %d closed by the bridge, after %.1f to %.1f s on "
            "its clock (login time-out 60 s)\n",
            stayed.size(), CONNECTIONS, stayed.front(), stayed.back());
    if (!answers.empty())
        std::printf(
            "tncnet_silent: port 2 answered %zu commands meanwhile: median %.1f ms, "
            "worst %.1f ms (budget 100 ms)\n",
            answers.size(), answers[answers.size() / 2], answers.back());
    return stayed.size() == CONNECTIONS ? 0 : 1;
}
