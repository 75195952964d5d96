// The BBS on real software modems at 1200 bit/s: two Direwolf instances
// linked by the audio relay, on a clock twenty times as fast, with the time
// counted on that clock. Figures: how long a caller's connect takes; the
// payload bytes per second of a 4 KiB message posted and read through the
// TNC-2 bridge, against the 150 bytes a second the line carries and against
// two of Direwolf's own AGW applications sending the same 4 KiB; and the
// link efficiency of a batch forwarding run of five 2 KiB bulletins
// between two BBSs, each behind its own modem.
#include <chrono>
#include <cstdio>
#include <string>

#include "support/bbs_network.h"
#include "support/direwolf_air.h"
#include "support/direwolf_bbs.h"
#include "support/sola_dir.h"

using namespace sola::e2e;

namespace {

constexpr int FASTER = 20;
constexpr int WAIT_MS = 120000;
constexpr double LINE_BYTES_PER_SECOND = 150;  // 1200 bit/s
constexpr std::size_t MESSAGE_BYTES = 4096;
constexpr int BULLETINS = 5;
constexpr std::size_t BULLETIN_BYTES = 2048;

using Clock = std::chrono::steady_clock;

// Seconds on the modems' clock since `start`.
double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count() * FASTER;
}

// Lines of 64 bytes (CR included) making up `bytes`.
std::string text_of(std::size_t bytes, char mark) {
    std::string t;
    while (t.size() < bytes) {
        std::string line(63, mark);
        line.replace(0, 8, std::to_string(100000 + t.size()).substr(0, 6) + ": ");
        t += line + "\r";
    }
    t.resize(bytes - 1);
    return t + "\r";
}

bool bridged_session(double& connect_s, double& post_s, double& read_s) {
    BridgedBbs net(FASTER, "ECHO OFF\r\nPACLEN 0\r\n");
    AgwStation caller(net.air.agw_port(1), "QA1ABC");
    auto t = Clock::now();
    if (caller.connect("QA9BBS-1", WAIT_MS).find("CONNECTED") == std::string::npos) return false;
    connect_s = since(t);
    if (!caller.wait_for(AIR_PROMPT, WAIT_MS)) return false;
    const std::string text = text_of(MESSAGE_BYTES, 'm');
    t = Clock::now();
    const std::string number = post_over_air(caller, "SB ALL", "Four KiB", text, WAIT_MS);
    post_s = since(t);
    if (number.empty()) return false;
    const std::size_t from = caller.received().size();
    t = Clock::now();
    caller.send("R " + number + "\r");
    if (!caller.wait_for(text, WAIT_MS, from) ||
        !caller.wait_for(AIR_PROMPT, WAIT_MS, caller.received().find(text, from)))
        return false;
    read_s = since(t);
    caller.send("B\r");
    caller.wait_disconnected(WAIT_MS);
    return true;
}

// Two of Direwolf's own applications: one sends 4 KiB in 256-byte frames.
bool direwolf_clients(double& seconds) {
    DirewolfAir air({.modems = {"QA9DWA", "QA9DWB"}, .faster = FASTER});
    AgwStation receiver(air.agw_port(0), "QA9RCV");
    receiver.accept_calls();
    AgwStation sender(air.agw_port(1), "QA9SND");
    if (sender.connect("QA9RCV", WAIT_MS).find("CONNECTED") == std::string::npos) return false;
    if (receiver.wait_called(WAIT_MS).empty()) return false;
    const std::string text = text_of(MESSAGE_BYTES, 'd');
    const auto t = Clock::now();
    sender.send(text);
    if (!receiver.wait_for(text, WAIT_MS)) return false;
    seconds = since(t);
    return true;
}

bool forwarding_run(double& seconds, int& filed) {
    BridgedPair net(FASTER, "ECHO OFF\r\nPACLEN 0\r\n");
    const auto text = [](int i) { return text_of(BULLETIN_BYTES, static_cast<char>('a' + i)); };
    if (!post_bulletins(net, BULLETINS, text, WAIT_MS)) return false;
    const auto t = Clock::now();
    run_forwarding(net.a);
    seconds = since(t);
    filed = 0;
    for (int i = 1; i <= BULLETINS; ++i) {
        const std::string bid = "A" + std::to_string(i) + "_QA1BBS";
        filed += static_cast<int>(live_with_bid(net.b.dir(), bid).size());
    }
    return true;
}

}  // namespace

int main() {
    if (!direwolf_installed()) {
        std::printf("direwolf is not installed; scripts/install-deps installs it\n");
        return 1;
    }
    double connect_s = 0, post_s = 0, read_s = 0, own_s = 0, fwd_s = 0;
    int filed = 0;
    const bool ok1 = bridged_session(connect_s, post_s, read_s);
    const bool ok2 = direwolf_clients(own_s);
    const bool ok3 = forwarding_run(fwd_s, filed);
    const double mb = static_cast<double>(MESSAGE_BYTES);
    std::printf("connect through the bridge: %.1f s\n", connect_s);
    std::printf(
        "4 KiB message posted: %.1f s, %.0f bytes/s; read: %.1f s, %.0f bytes/s "
        "(the line carries %.0f)\n",
        post_s, mb / post_s, read_s, mb / read_s, LINE_BYTES_PER_SECOND);
    std::printf("4 KiB between two Direwolf AGW applications: %.1f s, %.0f bytes/s\n", own_s,
                mb / own_s);
    const double payload = static_cast<double>(filed) * BULLETIN_BYTES;
    std::printf(
        "batch forwarding: %d of %d bulletins of %zu bytes in %.1f s, link efficiency "
        "%.3f (payload / (elapsed x %.0f))\n",
        filed, BULLETINS, BULLETIN_BYTES, fwd_s, payload / (fwd_s * LINE_BYTES_PER_SECOND),
        LINE_BYTES_PER_SECOND);
    return ok1 && ok2 && ok3 && filed == BULLETINS ? 0 : 1;
}
