// A person's UTF-8 terminal on Shift-JIS: a character cut by a read comes
// out whole with the next, both ways.
#include "sim/utf8_terminal.h"

#include <gtest/gtest.h>

#include "platform/encoding.h"

namespace sola::sim {
namespace {

TEST(Utf8Terminal, ACharacterCutByAReadComesOutWholeWithTheNext) {
    const std::string utf8 = "A日本語のBBSです\r";
    const std::string sjis = platform::utf8_to_cp932(utf8);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, utf8.size()}) {
        Utf8Terminal t;
        std::string to_air, to_screen;
        for (std::size_t at = 0; at < utf8.size(); at += piece)
            to_air += t.from_person(std::string_view(utf8).substr(at, piece));
        for (std::size_t at = 0; at < sjis.size(); at += piece)
            to_screen += t.to_person(std::string_view(sjis).substr(at, piece));
        EXPECT_EQ(to_air, sjis) << piece;
        EXPECT_EQ(to_screen, utf8) << piece;
    }
}

}  // namespace
}  // namespace sola::sim
