// Upload: what the TNC receives for a file, byte for byte.
#include <gtest/gtest.h>

#include "terminal/terminal_bench.h"

namespace sola::kotori::testing {
namespace {

using Upload = TerminalBench;

TEST_F(Upload, EveryLineGoesOutWithACarriageReturn) {
    const std::string x300(300, 'x');
    struct Case {
        const char* name;
        std::string file;
        std::string sent;
    };
    // What follows the last line end counts as an empty line and gets a CR of its own, while an
    // empty line at the very start and an empty file send nothing. Lines are cut at 255 bytes, so
    // 300 go out as 255 and 45 with a CR after both pieces; a line of exactly 255 is not followed
    // by an empty piece.
    const Case cases[] = {
        {"an empty middle line, and the extra CR after the last line end", "a\r\n\r\nb\r\n",
         "a\r\rb\r\r"},
        {"LF line ends", "a\n\nb\n", "a\r\rb\r\r"},
        {"lone CR line ends", "a\r\rb\r", "a\r\rb\r\r"},
        {"no line end after the last line", "a\r\nb", "a\rb\r"},
        {"an empty first line is skipped", "\r\na\r\n", "a\r\r"},
        {"a 300-byte line in pieces of 255 and 45", x300 + "\r\n",
         std::string(255, 'x') + "\r" + std::string(45, 'x') + "\r\r"},
        {"a line of exactly 255 bytes", std::string(255, 'y') + "\r\nz",
         std::string(255, 'y') + "\rz\r"},
        {"an empty file", "", ""},
        {"control bytes and 00h go out as they are", std::string("a\0\x1a\tb\r\n", 7),
         std::string("a\0\x1a\tb\r\r", 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put("up.txt", c.file);
        type(
            "\x1b"
            "uup.txt\r");
        // take_sent also empties the record, so the next case starts from nothing.
        EXPECT_EQ(tnc(2).take_sent(), c.sent);
        EXPECT_TRUE(shows(TEXT(T::KOTORI_SEND_DONE)));
    }
}

TEST_F(Upload, ShowsWhatItSends) {
    put("up.txt", "hello\r\nworld\r\n");
    type(
        "\x1b"
        "U"
        "UP.TXT\r");  // the name found in any case, as DOS did
    EXPECT_EQ(tnc(2).take_sent(), "hello\rworld\r\r");
    // The extra CR after the last line end shows up as the empty row between "world" and the
    // closing message.
    EXPECT_TRUE(shows(TEXT(T::KOTORI_SEND_ASK) + "UP.TXT\n" + TEXT(T::KOTORI_SEND_BEFORE) +
                      "UP.TXT" + TEXT(T::KOTORI_SEND_AFTER) + "\nhello\nworld\n\n" +
                      TEXT(T::KOTORI_SEND_DONE)))
        << conversation();
}

TEST_F(Upload, AFileThatCannotBeOpenedSendsNothing) {
    // On POSIX systems a directory can be opened for reading, so the open alone does not rule this
    // name out.
    std::filesystem::create_directory("adir");
    for (const char* name : {"missing.txt", "adir", ""}) {
        SCOPED_TRACE(name);
        // Without clearing, the message of the case before would satisfy the check.
        CLRSCR();
        type(std::string("\x1b") + "u" + name + "\r");
        EXPECT_EQ(tnc(2).take_sent(), "");
        EXPECT_TRUE(shows(TEXT(T::KOTORI_SEND_MISSING)));
        EXPECT_FALSE(shows(TEXT(T::KOTORI_SEND_DONE)));
    }
}

}  // namespace
}  // namespace sola::kotori::testing
