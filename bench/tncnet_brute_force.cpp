// Password guessing at tncnet while the BBS serves another port, end to
// end: the real server with port 1 behind tncnet and port 2 behind tncsim.
// Four connections at a time from one address try 50 wrong passwords in
// all; meanwhile a user on port 2 types JP again and again. The figures:
// the most tries one connection got (limit 3), the failures before the
// address was refused (limit 10), the connections refused after, and the
// time from each JP to the first line of its answer (budget 100 ms).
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
    int guesses = 0;  // wrong passwords sent and answered
    int most_per_connection = 0;
    int refused = 0;  // connections turned away without a prompt
    int guesses_before_refusal = -1;
};

// One connection: wrong passwords until the bridge closes it. Returns false
// once the address is refused.
bool attack_once(int port, Tally& t) {
    TcpLink c(port);
    if (!c.wait_for("Callsign :", 5000)) {
        std::lock_guard lock(t.m);
        ++t.refused;
        if (t.guesses_before_refusal < 0) t.guesses_before_refusal = t.guesses;
        return false;
    }
    int tries = 0;
    for (;;) {
        {
            std::lock_guard lock(t.m);
            if (t.guesses >= GUESSES) return false;
        }
        c.take();
        c.send("QA1ABC\r\n");
        if (!c.wait_for("Password :", 5000)) break;
        c.send("wrong" + std::to_string(tries) + "\r\n");
        ++tries;
        if (!c.wait_for("Invalid callsign or password", 10000)) break;
        {
            std::lock_guard lock(t.m);
            ++t.guesses;
            t.most_per_connection = std::max(t.most_per_connection, tries);
        }
        if (!c.wait_for("Callsign :", 3000)) break;  // closed after the last try
    }
    return true;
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
    for (int i = 0; i < AT_ONCE; ++i) {
        attackers.emplace_back([&] {
            for (;;) {
                {
                    std::lock_guard lock(tally.m);
                    if (tally.guesses >= GUESSES || tally.refused >= GUESSES) break;
                }
                if (!attack_once(net.listen_port(), tally)) {
                    std::lock_guard lock(tally.m);
                    if (tally.guesses + tally.refused >= GUESSES) break;
                }
            }
        });
    }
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
    std::printf(
        "tncnet_brute_force: %d wrong passwords answered, at most %d per connection "
        "(limit 3)\n",
        tally.guesses, tally.most_per_connection);
    std::printf(
        "tncnet_brute_force: refused after %d failures (limit 10); %d connections "
        "refused at once\n",
        tally.guesses_before_refusal, tally.refused);
    std::printf(
        "tncnet_brute_force: port 2 answered %zu commands meanwhile: median %.1f ms, "
        "95th %.1f ms, worst %.1f ms (budget 100 ms)\n",
        answers.size(), at(0.5), at(0.95), at(1.0));
    const std::string log = net.bridge.log();
    std::printf("tncnet_brute_force: the bridge logged %zu failed logins and %zu blocks\n",
                occurrences(log, "failed login from"), occurrences(log, "blocked 127.0.0.1"));
    return 0;
}
