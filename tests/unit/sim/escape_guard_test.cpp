// The transparent-mode escape: three Ctrl-C framed by CMDTIME of silence
// leave transparent mode; anything else passes every byte, 03h included.
#include "sim/escape_guard.h"

#include <gtest/gtest.h>

#include <vector>

#include "tnc_fixture.h"

namespace sola::sim {
namespace {

// The tests feed timed bytes to an EscapeGuard and collect what it lets through, then repeat the
// rule on a connected TNC. The guard holds back Ctrl-Cs that might form the escape. It either
// drops them when the sequence completes or releases them in order when a later byte or the
// passing of time rules it out. It has no clock of its own, so poll must be called with the
// current time for a guard period to end.
struct Byte {
    Ms at;
    char b;
};

struct Case {
    const char* name;
    Ms cmdtime;
    std::vector<Byte> bytes;
    Ms end;  // when the outcome is looked at
    bool escape;
    std::string data;
};

constexpr char CC = 0x03;

TEST(EscapeGuard, GuardTimesDecide) {
    // Both limits are inclusive. With CMDTIME 1000, the first Ctrl-C at 1000 has enough silence
    // since the start at 0, and the last at 1400 completes the escape at 2400 but not at 2399,
    // when the bytes are still held. In the slow case the gap from 1000 to 2100 releases the first
    // Ctrl-C and also serves as the silence before a new sequence, which ends at 2500 + 1000 =
    // 3500.
    const std::vector<Case> cases = {
        {"clean escape", 1000, {{1000, CC}, {1200, CC}, {1400, CC}}, 2400, true, ""},
        {"guard after not over yet", 1000, {{1000, CC}, {1200, CC}, {1400, CC}}, 2399, false, ""},
        {"no silence before",
         1000,
         {{500, 'x'}, {1000, CC}, {1200, CC}, {1400, CC}},
         3000,
         false,
         "x\x03\x03\x03"},
        {"byte inside the guard after",
         1000,
         {{1000, CC}, {1200, CC}, {1400, CC}, {2000, 'y'}},
         4000,
         false,
         "\x03\x03\x03y"},
        {"a fourth Ctrl-C",
         1000,
         {{1000, CC}, {1200, CC}, {1400, CC}, {1600, CC}},
         4000,
         false,
         "\x03\x03\x03\x03"},
        {"too slow, then a fresh sequence",
         1000,
         {{1000, CC}, {2100, CC}, {2300, CC}, {2500, CC}},
         3500,
         true,
         "\x03"},
        {"only two", 1000, {{1000, CC}, {1200, CC}}, 5000, false, "\x03\x03"},
        {"longer CMDTIME", 3000, {{3000, CC}, {5000, CC}, {7000, CC}}, 9999, false, ""},
        {"CMDTIME 0: no escape at all",
         0,
         {{1000, CC}, {1200, CC}, {1400, CC}},
         9000,
         false,
         "\x03\x03\x03"},
    };
    for (const Case& c : cases) {
        EscapeGuard g;
        g.start(0, c.cmdtime);
        std::string data;
        bool escape = false;
        auto poll = [&](Ms t) {
            const auto r = g.poll(t);
            data += r.data;
            // An escape seen at one poll is kept, since later polls may not report it again.
            escape = escape || r.escape;
        };
        for (const Byte& b : c.bytes) {
            // Time is brought up to the byte's arrival before the byte is fed, so a guard that has
            // already run out is settled without it.
            poll(b.at);
            data += g.feed(static_cast<unsigned char>(b.b), b.at);
        }
        poll(c.end);
        EXPECT_EQ(escape, c.escape) << c.name;
        EXPECT_EQ(data, c.data) << c.name;
    }
}

// The same rule seen from both ends of a link: the BBS's bytes, 03h among
// them, reach the station, and only the framed sequence brings "cmd:".
TEST(EscapeGuard, TransparentTncPassesCtrlCAndEscapesOnTheSequence) {
    Air air;
    auto tnc = air.tnc("JA1BBS");
    Station caller(air.radio, "JA1ABC");
    caller.connect("JA1BBS", {}, air.now);
    air.settle();
    ASSERT_TRUE(tnc->connected());
    // This Ctrl-C leaves converse mode for the command prompt, where T can be given.
    air.type(*tnc, "\x03");
    air.type(*tnc, "T\r");
    ASSERT_EQ(tnc->mode(), Tnc::Mode::Transparent);
    air.shown(*tnc);

    air.type(*tnc, "a\x03\x03\x03z\r");
    air.pass(3000);
    EXPECT_EQ(caller.take(100), "a\x03\x03\x03z\r");
    EXPECT_EQ(tnc->mode(), Tnc::Mode::Transparent);

    // The silence before the first Ctrl-C is long enough, and the gaps of 200 ms are short enough
    // for the three to count as one sequence.
    for (int i = 0; i < 3; ++i) {
        air.pass(200);
        air.type(*tnc, "\x03");
    }
    air.pass(999);
    EXPECT_EQ(tnc->mode(), Tnc::Mode::Transparent);
    air.pass(2);
    EXPECT_EQ(tnc->mode(), Tnc::Mode::Command);
    EXPECT_EQ(air.shown(*tnc), "\r\ncmd:");
    // The three Ctrl-Cs of the escape were consumed and never sent over the link.
    EXPECT_EQ(caller.take(100), "");
}

}  // namespace
}  // namespace sola::sim
