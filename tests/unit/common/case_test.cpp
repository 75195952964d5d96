// Casing that leaves the trail byte of a double-byte character alone.
#include "common/case.h"

#include <gtest/gtest.h>

namespace sola {
namespace {

TEST(Case, AsciiLettersOnlyAndTrailBytesKept) {
    struct Case {
        std::string in, upper, lower;
    } cases[] = {
        {"qa1Abc-2", "QA1ABC-2", "qa1abc-2"},
        {"", "", ""},
        // 0x83 0x61 is a double-byte character whose trail byte is 'a'.
        {"x\x83"
         "ay",
         "X\x83"
         "aY",
         "x\x83"
         "ay"},
        {"X\x83"
         "AY",
         "X\x83"
         "AY",
         "x\x83"
         "Ay"},
        // A lead byte at the end leaves nothing to protect.
        {"ab\x83", "AB\x83", "ab\x83"},
        // 0xA0..0xDF are one-byte kana: a letter after them changes.
        {"\xB1"
         "a",
         "\xB1"
         "A",
         "\xB1"
         "a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UPPERCASE(c.in), c.upper) << c.in;
        EXPECT_EQ(LOWERCASE(c.in), c.lower) << c.in;
    }
}

}  // namespace
}  // namespace sola
