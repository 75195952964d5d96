// Six real BBSs on a ring with chords, all forwarding at once: bulletins
// flood the whole network (one of them entered at two BBSs with one
// identifier), private mail finds its home BBS over several hops, and the
// runs go on until one finds nothing to offer, also when links break in
// mid-exchange.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/ring_network.h"

namespace sola::e2e {
namespace {

constexpr int FASTER = 10;
// A run takes private mail for a partner only on a link it dialled itself,
// so calls that collide (both ends dialling at once) cost rounds: a healthy
// ring settles in five or six, a loaded machine has taken eight.
constexpr int MAX_ROUNDS = 12;

// A ring of six with two chords: the farthest BBSs are three hops apart.
RingPlan six() {
    return RingPlan{
        .size = 6, .chords = {{0, 3}, {1, 4}}, .private_offsets = {2, 3}, .round_ms = 60000};
}

void expect_delivered(RingNetwork& ring, int rounds) {
    EXPECT_GE(rounds, 0) << "no round without anything to offer in " << MAX_ROUNDS;
    EXPECT_THAT(ring.settled_tncs(10000), ::testing::IsEmpty());
    EXPECT_THAT(ring.delivery_faults(), ::testing::IsEmpty());
    std::printf("ring: %d rounds to quiescence, %.2f air bytes per payload byte, %.1f s CPU\n",
                rounds, static_cast<double>(ring.air_bytes()) / ring.payload_bytes(),
                ring.cpu_seconds());
}

TEST(RingNetwork, FloodsBulletinsAndRoutesMailUntilNothingIsLeft) {
    RingNetwork ring(six(), FASTER);
    ring.start();
    ring.post_traffic();
    expect_delivered(ring, ring.run_to_quiescence(MAX_ROUNDS));
}

TEST(RingNetwork, LinksCutInMidExchangeLoseAndDoubleNothing) {
    RingNetwork ring(six(), FASTER);
    ring.start();
    ring.post_traffic();
    // In the first rounds some links fail after a few hundred bytes: in the
    // greeting, among the proposals, or in a text, on a calling port and on
    // a called one.
    const std::vector<std::vector<LinkCut>> cuts = {
        {{.bbs = 1, .port = 2, .after_bytes = 700}, {.bbs = 4, .port = 1, .after_bytes = 1500}},
        {{.bbs = 3, .port = 2, .after_bytes = 400}},
        {{.bbs = 0, .port = 1, .after_bytes = 900}},
    };
    expect_delivered(ring, ring.run_to_quiescence(MAX_ROUNDS, cuts));
}

}  // namespace
}  // namespace sola::e2e
