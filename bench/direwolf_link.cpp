// The BBS on real software modems at 1200 bit/s: Direwolf instances linked
// by the audio relay, in real time unless --faster N puts everything on a
// clock N times as fast (the times are counted on that clock). Figures: how
// long a caller's connect takes; how long a one-line command waits for the
// first byte of its reply; the bytes per second of a 4 KiB message posted
// and read through the TNC-2 bridge, side by side with two of Direwolf's
// own AGW applications sending as many bytes as the read on the same air;
// and the link efficiency of a batch forwarding run of ten 2 KiB bulletins
// between two BBSs, each behind its own modem, every one checked to have
// arrived once and intact.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sim/escaped_text.h"
#include "support/bbs_network.h"
#include "support/direwolf_air.h"
#include "support/direwolf_bbs.h"
#include "support/sola_dir.h"

using namespace sola::e2e;

namespace {

constexpr double LINE_BYTES_PER_SECOND = 150;  // 1200 bit/s
constexpr std::size_t MESSAGE_BYTES = 4096;
constexpr int BULLETINS = 10;
constexpr std::size_t BULLETIN_BYTES = 2048;
constexpr int REPLIES = 5;
// Each transfer is timed this many times and the times added: the modems'
// random waits for the channel vary a transfer by a second or more.
constexpr int READS = 3;

int g_faster = 1;
int g_wait_ms = 600000;

using Clock = std::chrono::steady_clock;

// Seconds on the modems' clock since `start`.
double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count() * g_faster;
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

struct Session {
    double connect_s = 0, reply_s = 0, post_s = 0;
    // The read: from the CR of R to the prompt, and from the first byte of
    // the reply; all the reply (headers, text, prompt) counted.
    double read_s = 0, read_flow_s = 0;
    std::size_t read_bytes = 0;
    // Direwolf's own applications carrying as many bytes: from the send,
    // and from the first byte received.
    double own_s = 0, own_flow_s = 0;
};

// The median wait from a command's CR to the first byte of its answer.
bool reply_time(AgwStation& caller, double& median) {
    std::vector<double> waits;
    for (int i = 0; i < REPLIES; ++i) {
        const std::size_t from = caller.received().size();
        const auto t = Clock::now();
        caller.send("L\r");
        if (!caller.wait_for("", g_wait_ms, from + 1)) return false;
        waits.push_back(since(t));
        if (!caller.wait_for(AIR_PROMPT, g_wait_ms, from)) return false;
    }
    std::sort(waits.begin(), waits.end());
    median = waits[waits.size() / 2];
    return true;
}

// Two of Direwolf's own applications on the bridged BBS's air, the sender
// on the BBS's modem and the receiver on the caller's, as the read went:
// the sender gives what the read carried, in 256-byte frames.
bool direwolf_clients(DirewolfAir& air, Session& s) {
    AgwStation receiver(air.agw_port(1), "QA9RCV");
    receiver.accept_calls();
    AgwStation sender(air.agw_port(0), "QA9SND");
    if (sender.connect("QA9RCV", g_wait_ms).find("CONNECTED") == std::string::npos) return false;
    if (receiver.wait_called(g_wait_ms).empty()) return false;
    for (int i = 0; i < READS; ++i) {
        const std::string text = text_of(s.read_bytes, static_cast<char>('d' + i));
        const std::size_t from = receiver.received().size();
        const auto t = Clock::now();
        sender.send(text);
        if (!receiver.wait_for("", g_wait_ms, from + 1)) return false;
        const auto first = Clock::now();
        if (!receiver.wait_for(text, g_wait_ms, from)) return false;
        s.own_s += since(t) / READS;
        s.own_flow_s += since(first) / READS;
    }
    return true;
}

bool bridged_session(Session& s) {
    BridgedBbs net(g_faster, "ECHO OFF\r\nPACLEN 0\r\n");
    {
        AgwStation caller(net.air.agw_port(1), "QA1ABC");
        auto t = Clock::now();
        if (caller.connect("QA9BBS-1", g_wait_ms).find("CONNECTED") == std::string::npos)
            return false;
        s.connect_s = since(t);
        if (!caller.wait_for(AIR_PROMPT, g_wait_ms)) return false;
        if (!reply_time(caller, s.reply_s)) return false;
        const std::string text = text_of(MESSAGE_BYTES, 'm');
        t = Clock::now();
        const std::string number = post_over_air(caller, "SB ALL", "Four KiB", text, g_wait_ms);
        s.post_s = since(t);
        if (number.empty()) return false;
        for (int i = 0; i < READS; ++i) {
            const std::size_t from = caller.received().size();
            t = Clock::now();
            caller.send("R " + number + "\r");
            if (!caller.wait_for("", g_wait_ms, from + 1)) return false;
            const auto first = Clock::now();
            if (!caller.wait_for(text, g_wait_ms, from) ||
                !caller.wait_for(AIR_PROMPT, g_wait_ms, caller.received().find(text, from)))
                return false;
            s.read_s += since(t) / READS;
            s.read_flow_s += since(first) / READS;
            s.read_bytes = caller.received().find(AIR_PROMPT, caller.received().find(text, from)) +
                           AIR_PROMPT.size() - from;
        }
        caller.send("B\r");
        caller.wait_disconnected(g_wait_ms);
    }
    return direwolf_clients(net.air, s);
}

// The run is timed from the BBS's connect (it takes the sysop's start at its
// next schedule check, up to a quarter of a minute later) to its end.
bool forwarding_run(double& seconds, double& since_key, int& filed) {
    BridgedPair net(g_faster, "ECHO OFF\r\nPACLEN 0\r\n");
    const auto text = [](int i) { return text_of(BULLETIN_BYTES, static_cast<char>('a' + i)); };
    if (!post_bulletins(net, BULLETINS, text, g_wait_ms)) return false;
    const auto key = Clock::now();
    start_forwarding({&net.a});
    if (!net.bridge_a.wait_log("agw> C QA1BBS-1>QB1BBS-1", g_wait_ms)) return false;
    const auto t = Clock::now();
    if (!net.a.server().wait_for_out("Forwarding End. [1]", g_wait_ms)) return false;
    seconds = since(t);
    since_key = since(key);
    filed = 0;
    for (int i = 1; i <= BULLETINS; ++i) {
        const std::string bid = "A" + std::to_string(i) + "_QA1BBS";
        const auto got = live_with_bid(net.b.dir(), bid);
        if (got.size() != 1) {
            std::printf("bulletin %d: stored %zu times\n", i, got.size());
            continue;
        }
        // Stored with CR LF, the forwarding headers above it.
        std::string stored = message_file(net.b.dir(), got[0].number);
        std::erase(stored, '\n');
        if (stored.find(text(i)) != std::string::npos) {
            ++filed;
        } else {
            std::printf("bulletin %d: the text differs: %s\n", i,
                        sola::sim::escape_bytes(stored.substr(0, 300)).c_str());
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--faster") == 0 && i + 1 < argc) {
            g_faster = std::max(1, std::atoi(argv[++i]));
        } else {
            std::printf("usage: bench_direwolf_link [--faster N]\n");
            return 2;
        }
    }
    g_wait_ms = std::max(60000, 600000 / g_faster);
    if (!direwolf_installed()) {
        std::printf("direwolf is not installed; scripts/install-deps installs it\n");
        return 1;
    }
    std::printf("clock: %s\n",
                g_faster == 1 ? "real time" : ("x" + std::to_string(g_faster)).c_str());
    Session s;
    double fwd_s = 0, fwd_key_s = 0;
    int filed = 0;
    const bool ok1 = bridged_session(s);
    std::fflush(stdout);
    const bool ok2 = forwarding_run(fwd_s, fwd_key_s, filed);
    const double mb = static_cast<double>(MESSAGE_BYTES);
    std::printf("connect through the bridge: %.1f s\n", s.connect_s);
    std::printf("one-line command (L), CR to the first reply byte: %.2f s (median of %d)\n",
                s.reply_s, REPLIES);
    const auto bytes = static_cast<double>(s.read_bytes);
    std::printf("4 KiB message posted: %.1f s, %.1f bytes/s (the line carries %.0f)\n", s.post_s,
                mb / s.post_s, LINE_BYTES_PER_SECOND);
    std::printf(
        "read %d times and the times averaged, as the same bytes between Direwolf's own\n"
        "applications:\n",
        READS);
    std::printf(
        "4 KiB message read (%zu bytes with headers and prompt): %.1f s from the CR of R, "
        "%.1f bytes/s of text, %.1f counted on the air; %.1f s and %.1f bytes/s from the "
        "first byte\n",
        s.read_bytes, s.read_s, mb / s.read_s, bytes / s.read_s, s.read_flow_s,
        bytes / s.read_flow_s);
    std::printf(
        "the same %zu bytes between two Direwolf AGW applications on the same air: %.1f s, "
        "%.1f bytes/s from the send; %.1f s and %.1f bytes/s from the first byte\n",
        s.read_bytes, s.own_s, bytes / s.own_s, s.own_flow_s, bytes / s.own_flow_s);
    std::printf(
        "read through the bridge / Direwolf's own: %.3f from the first byte, %.3f from the "
        "request (the bridge's includes the R command's own trip over the air)\n",
        s.own_flow_s / s.read_flow_s, s.own_s / s.read_s);
    const double payload = static_cast<double>(filed) * BULLETIN_BYTES;
    std::printf(
        "batch forwarding: %d of %d bulletins of %zu bytes intact, once, in %.1f s from the "
        "BBS's connect, link efficiency %.3f (payload / (elapsed x %.0f)); %.1f s and %.3f from "
        "the sysop's key\n",
        filed, BULLETINS, BULLETIN_BYTES, fwd_s, payload / (fwd_s * LINE_BYTES_PER_SECOND),
        LINE_BYTES_PER_SECOND, fwd_key_s, payload / (fwd_key_s * LINE_BYTES_PER_SECOND));
    return ok1 && ok2 && filed == BULLETINS ? 0 : 1;
}
