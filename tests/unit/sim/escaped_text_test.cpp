// The control port's byte escapes: every byte has one spelling, and a
// malformed escape is refused rather than guessed.
#include "sim/escaped_text.h"

#include <gtest/gtest.h>

namespace sola::sim {
namespace {

TEST(EscapedText, EachByteHasOneSpelling) {
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"plain text", "plain text"},
        {"a\\b", "a\\\\b"},
        {"\r\n\t", "\\r\\n\\t"},
        {std::string("\x00\x03\x16\x7F\xFF", 5), "\\x00\\x03\\x16\\x7F\\xFF"},
        {"\x82\xA0", "\\x82\\xA0"},  // a Shift-JIS character stays two bytes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escape_bytes(c.bytes), c.text);
        EXPECT_EQ(unescape_bytes(c.text), c.bytes) << c.text;
    }
    EXPECT_EQ(unescape_bytes("\\xff"), "\xFF");
}

TEST(EscapedText, MalformedEscapesAreRefused) {
    for (const char* bad : {"\\", "ab\\", "\\q", "\\x", "\\x4", "\\xZZ"}) {
        EXPECT_FALSE(unescape_bytes(bad).has_value()) << bad;
    }
}

}  // namespace
}  // namespace sola::sim
