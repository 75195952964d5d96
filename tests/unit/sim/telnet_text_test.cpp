// A telnet BBS's bytes as the air carries them: its option talk gone, its
// doubled FFh one byte again, CR LF one CR, however the reads cut them.
#include "sim/telnet_text.h"

#include <gtest/gtest.h>

namespace sola::sim {
namespace {

TEST(TelnetText, CommandsAndLineEndsBecomeAirText) {
    const struct {
        std::vector<std::string> reads;
        std::string air;
    } cases[] = {
        {{"\xFF\xFC\x01\r\nCallsign : "}, "\rCallsign : "},  // WONT ECHO, as FBB greets
        {{"a\xFF\xFF"
          "b"},
         "a\xFF"
         "b"},  // a data byte FFh
        {{"a\xFF\xFA\x18\x01\xFF\xF0"
          "b"},
         "ab"},  // subnegotiation up to SE
        {{"a\xFF\xF1"
          "b"},
         "ab"},  // NOP
        {{std::string("one\r\ntwo\r\0three\r", 16)}, "one\rtwo\rthree\r"},
        {{"bare\nline"}, "bare\nline"},  // only a LF after a CR goes
        // Cut anywhere: inside a command, between CR and LF.
        {{"a\xFF", "\xFB",
          "\x03"
          "b\r",
          "\nc"},
         "ab\rc"},
        {{"a\xFF",
          "\xFF"
          "b"},
         "a\xFF"
         "b"},
        {{"x\xFF\xFA", "junk\xFF", "\xF0y"}, "xy"},
    };
    for (const auto& c : cases) {
        TelnetDecoder d;
        std::string air;
        for (const std::string& r : c.reads) air += d.feed(r);
        EXPECT_EQ(air, c.air) << ::testing::PrintToString(c.reads);
    }
}

TEST(TelnetText, AnFFhByteFromTheAirIsDoubled) {
    EXPECT_EQ(telnet_encode("\x82\xA0\r"), "\x82\xA0\r");
    EXPECT_EQ(telnet_encode("a\xFF"
                            "b"),
              "a\xFF\xFF"
              "b");
}

}  // namespace
}  // namespace sola::sim
