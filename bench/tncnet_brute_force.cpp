// Password guessing at tncnet while the BBS serves another port, end to
// end: the real server with port 1 behind tncnet and port 2 behind tncsim.
// Four connections at a time from one address try 50 wrong passwords in
// all; meanwhile a user on port 2 types JP again and again. The figures:
// the most tries one connection got (limit 3), the passwords the bridge
// checked before it blocked the address (limit 10), the connections
// refused after, and the time from each JP to the first line of its
// answer (budget 100 ms).
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/net_bbs.h"

using namespace sola::e2e;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int GUESSES = 50;
constexpr int AT_ONCE = 4;

struct Tally {
    std::mutex m;
    int used = 0;      // guesses made: a password sent, or a connection that got no prompt
    int answered = 0;  // wrong passwords answered as such
    int most_per_connection = 0;
    int refused = 0;  // connections turned away without a prompt

    bool reserve() {
        std::lock_guard lock(m);
        if (used >= GUESSES) return false;
        ++used;
        return true;
    }
};

// Connections until the guesses are used up: on each, wrong passwords until
// the bridge closes it.
void attack(int port, Tally& t) {
    while (t.reserve()) {
        TcpLink c(port);
        if (!c.wait_for("Callsign :", 5000)) {
            std::lock_guard lock(t.m);
            ++t.refused;
            continue;
        }
        int tries = 0;
        for (bool have = true; have; have = t.reserve()) {
            c.take();
            c.send("QA1ABC\r\n");
            if (!c.wait_for("Password :", 5000)) break;
            c.send("wrong" + std::to_string(tries++) + "\r\n");
            if (!c.wait_for("Invalid callsign or password", 10000)) break;
            {
                std::lock_guard lock(t.m);
                ++t.answered;
                t.most_per_connection = std::max(t.most_per_connection, tries);
            }
            if (!c.wait_for("Callsign :", 3000)) break;  // closed after the last try
        }
    }
}

}  // namespace

int main() {
    NetBbs net(2);
    auto user = net.bbs.call("QA2XYZ", 2);
    if (!user->wait_for(" >\r\n", 20000)) {
        std::printf("tncnet_brute_force: no prompt on port 2\n");
        return 1;
    }
    Tally tally;
    std::atomic<bool> done{false};
    std::vector<std::thread> attackers;
    for (int i = 0; i < AT_ONCE; ++i)
        attackers.emplace_back([&] { attack(net.listen_port(), tally); });
    std::thread watcher([&] {
        for (auto& a : attackers) a.join();
        done = true;
    });
    std::vector<double> answers;
    while (!done) {
        user->link().take();
        const auto sent = Clock::now();
        user->send_line("JP");
        if (!user->wait_for("Port[", 10000)) break;
        answers.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        user->wait_for(" >\r\n", 10000);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    watcher.join();
    std::sort(answers.begin(), answers.end());
    const auto at = [&](double p) {
        return answers.empty() ? 0.0 : answers[static_cast<std::size_t>(p * (answers.size() - 1))];
    };
    const std::string log = net.bridge.log();
    std::printf(
        "tncnet_brute_force: %d guesses from one address, %d connections at a time: "
        "%d passwords refused, at most %d on one connection (limit 3)\n",
        tally.used, AT_ONCE, tally.answered, tally.most_per_connection);
    std::printf(
        "tncnet_brute_force: the bridge checked %zu of them and blocked the address "
        "%zu time(s) (limit 10 failures); the rest were refused unchecked, and %d "
        "connections refused at once\n",
        occurrences(log, "failed login from"), occurrences(log, "blocked 127.0.0.1"),
        tally.refused);
    std::printf(
        "tncnet_brute_force: port 2 answered %zu commands meanwhile: median %.1f ms, "
        "95th %.1f ms, worst %.1f ms (budget 100 ms)\n",
        answers.size(), at(0.5), at(0.95), at(1.0));
    return 0;
}
