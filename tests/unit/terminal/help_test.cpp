// Key H: the help screen in its colours.
#include <gtest/gtest.h>

#include "terminal/terminal_bench.h"

namespace sola::kotori::testing {
namespace {

using Help = TerminalBench;

TEST_F(Help, TitleInGreenKeysInCyanThenWhite) {
    type(
        "\x1b"
        "h");
    const std::string text = conversation();
    // The conversation text starts at screen row 6, so a match after two line ends lies on row 8.
    // Text not found gives -1, which the check on the title turns into an early stop.
    const auto row_of = [&](const std::string& s) {
        const auto at = text.find(s);
        return at == std::string::npos
                   ? -1
                   : 6 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
    };
    const int title = row_of(TEXT(T::KOTORI_HELP_TITLE));
    ASSERT_GT(title, 0) << text;
    EXPECT_EQ(colour_at(1, title), GREEN);
    EXPECT_EQ(row_of(TEXT(T::KOTORI_HELP_Q)), title + 5);
    EXPECT_EQ(colour_at(1, title + 5), CYAN);
    EXPECT_EQ(row_of(TEXT(T::KOTORI_HELP_S2)), title + 14);
    EXPECT_EQ(console_model().colour(), WHITE);
    // The H is a command and must not reach the TNC.
    EXPECT_EQ(tnc(2).take_sent(), "");
}

}  // namespace
}  // namespace sola::kotori::testing
