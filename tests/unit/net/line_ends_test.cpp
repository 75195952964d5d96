// A caller's line ends as the air carries them, however the reads cut them,
// and which callers count as telnet sessions.
#include "net/line_ends.h"

#include <gtest/gtest.h>

namespace sola::net {
namespace {

TEST(LineEnds, EveryCallerLineEndBecomesCr) {
    const struct {
        std::vector<std::string> reads;
        std::string air;
        bool telnet;
    } cases[] = {
        {{"a\rb\r"}, "a\rb\r", false},  // an FBB-mode partner
        {{"a\r\nb\r\n"}, "a\rb\r", true},
        {{"a\n\rb\n\r"}, "a\rb\r", true},
        {{"a\nb\n"}, "a\rb\r", true},  // nc on a Unix terminal
        {{std::string("a\r\0b", 4)}, "a\rb", true},
        {{"a\r", "\nb"}, "a\rb", true},  // cut between CR and LF
        {{"a\n", "\rb"}, "a\rb", true},
        {{"\r\n\r\n"}, "\r\r", true},  // two empty lines
        {{"\n\n"}, "\r\r", true},
        {{"\r\r"}, "\r\r", false},
        {{"\x82\xA0\xFF\x81\r"}, "\x82\xA0\xFF\x81\r", false},  // 8-bit bytes untouched
    };
    for (const auto& c : cases) {
        CallerLineEnds ends;
        std::string air;
        for (const std::string& r : c.reads) air += ends.feed(r);
        EXPECT_EQ(air, c.air) << ::testing::PrintToString(c.reads);
        EXPECT_EQ(ends.saw_telnet_line_end(), c.telnet) << ::testing::PrintToString(c.reads);
    }
}

TEST(LineEnds, CrGoesOutAsCrLfOnlyToTelnetSessions) {
    EXPECT_EQ(to_caller("one\rtwo\r", true), "one\r\ntwo\r\n");
    EXPECT_EQ(to_caller("one\rtwo\r", false), "one\rtwo\r");
    EXPECT_EQ(to_caller("\x82\xA0\r", true), "\x82\xA0\r\n");
}

}  // namespace
}  // namespace sola::net
