// Flooding on a ring of twenty BBSs with chords: 101 bulletins (one of them
// entered at two BBSs with the same identifier) go to every BBS and 100
// private messages to their home BBSs, up to five hops away, with all
// twenty running their forwarding at once, round after round, until a round
// finds nothing to offer; with the argument "cut", links fail in
// mid-exchange in the first rounds. The figures: the rounds it took, the
// bytes the air carried for each byte of message text that had to arrive,
// and the CPU time of the servers and the simulator. Everything runs ten
// times faster under libfaketime.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "support/ring_network.h"

using namespace sola::e2e;

namespace {

constexpr int FASTER = 10;
constexpr int MAX_ROUNDS = 30;

}  // namespace

int main(int argc, char** argv) {
    // "cut": in the first three rounds some links fail after a few hundred
    // bytes, on calling ports and on called ones.
    const bool cut = argc > 1 && std::string(argv[1]) == "cut";
    const std::vector<std::vector<LinkCut>> cuts = {
        {{.bbs = 1, .port = 2, .after_bytes = 700},
         {.bbs = 7, .port = 1, .after_bytes = 1500},
         {.bbs = 13, .port = 2, .after_bytes = 3000}},
        {{.bbs = 3, .port = 2, .after_bytes = 400}, {.bbs = 16, .port = 1, .after_bytes = 2500}},
        {{.bbs = 10, .port = 1, .after_bytes = 900}},
    };
    // Chords from every fourth BBS across the ring: at most five hops.
    RingPlan plan{.size = 20,
                  .chords = {{0, 10}, {4, 14}, {8, 18}, {12, 2}, {16, 6}},
                  .bulletins_per_bbs = 5,
                  .private_offsets = {3, 7, 10, 13, 16},
                  .text_lines = 20};
    RingNetwork ring(plan, FASTER);
    ring.start();
    const auto posting = std::chrono::steady_clock::now();
    ring.post_traffic();
    const auto start = std::chrono::steady_clock::now();
    const int rounds = ring.run_to_quiescence(MAX_ROUNDS, cut ? cuts : decltype(cuts){});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto faults = ring.delivery_faults();
    const auto busy = ring.settled_tncs(20000);
    for (const auto& f : faults) std::printf("fault: %s\n", f.c_str());
    for (const auto& b : busy) std::printf("not settled: %s\n", b.c_str());
    const long long air = ring.air_bytes();
    std::printf("posting: %.1f s\n", std::chrono::duration<double>(start - posting).count());
    std::printf(
        "ring of 20: %d rounds with traffic before a quiet one, %.1f s (%.0f s on the BBSs' "
        "clock)\n",
        rounds, seconds, seconds * FASTER);
    for (std::size_t k = 0; k < ring.rounds().size(); ++k)
        std::printf("  round %zu: %d calls, %d proposals\n", k + 1, ring.rounds()[k].calls,
                    ring.rounds()[k].proposals);
    std::printf("air bytes per payload byte: %.2f (%lld / %lld)\n",
                static_cast<double>(air) / static_cast<double>(ring.payload_bytes()), air,
                ring.payload_bytes());
    std::printf("CPU of the rounds: %.1f s (servers and simulator)\n", ring.cpu_seconds());
    const auto show = [](const char* what, const RingNetwork::DeliveryCount& c) {
        std::printf("%s: %d of %d once, %d missing, %d doubled\n", what, c.once, c.places,
                    c.missing, c.doubled);
    };
    show("private messages at their home BBS", ring.private_delivery());
    show("bulletins at every BBS (message x BBS)", ring.bulletin_delivery());
    return rounds >= 0 && faults.empty() && busy.empty() ? 0 : 1;
}
