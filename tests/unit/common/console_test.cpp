// The console operations on the Memory console: saved areas through the
// contract's packed form, and the line editor.
#include "common/console.h"

#include <gtest/gtest.h>

#include "platform/console/screen_model.h"

namespace sola {
namespace {

// Runs the console calls against an in-memory screen. A test queues keys or writes text through
// the calls, then compares the return value, the cursor and the cells held by the screen model.
// SetUp starts the Memory console before each test, and row reads bytes from whichever bank is
// shown at that moment, so a test that switches banks must name the other one itself.
class ConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override { CONSOLEINIT(ConsoleMode::Memory); }
    std::string row(int y, int x1, int x2) const {
        return console_model().row_bytes(console_model().shown(), y, x1, x2);
    }
};

TEST_F(ConsoleTest, ReadLineEditsAndEchoes) {
    struct Case {
        const char* name;
        std::string keys;
        int maxlen;
        std::string line;
    };
    const Case cases[] = {
        {"plain", "abc\r", 10, "abc"},
        {"backspace over one byte", "ab\bc\r", 10, "ac"},
        {"backspace over two bytes", "a\x82\xA0\b\r", 10, "a"},
        {"delete key as backspace", "ab\x7F\r", 10, "a"},
        {"control keys ignored",
         "a\x01\x1B"
         "b\r",
         10, "ab"},
        {"cut at the maximum", "abcdefg\r", 3, "abc"},
        {"a two-byte character that does not fit",
         "ab\x82\xA0"
         "c\r",
         3, "abc"},
        {"end of input ends the line", "xy", 10, "xy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole table, so each case starts the console again; text left on
        // row 11 would break the check for blanks.
        CONSOLEINIT(ConsoleMode::Memory);
        GOTOXY(5, 11);
        console_feed_keys(c.keys);
        EXPECT_EQ(READLN(c.maxlen), c.line);
        EXPECT_EQ(row(11, 5, 4 + static_cast<int>(c.line.size())), c.line);
        // Columns count from 1 and both ends are included: "abc" fills 5 to 7, leaving 8 to 20,
        // which is 16 - 3 = 13 blanks.
        EXPECT_EQ(row(11, 5 + static_cast<int>(c.line.size()), 20),
                  std::string(16 - c.line.size(), ' '));
        EXPECT_EQ(WHEREX(), 1);  // Enter ends the screen line too
        EXPECT_EQ(WHEREY(), 12);
    }
}

TEST_F(ConsoleTest, ReadKeyAtEndOfInputGivesTheEndOfFileMark) {
    console_feed_keys("\x05");
    EXPECT_TRUE(KEYPRESSED());
    EXPECT_EQ(READKEY(), '\x05');
    EXPECT_FALSE(KEYPRESSED());
    EXPECT_EQ(READKEY(), '\x1A');
}

TEST_F(ConsoleTest, SavedAreaKeepsCharactersAndColours) {
    SHOWBANK(1);
    GOTOXY(1, 10);
    TEXTCOLOR(3);
    WRITE("\x86\xAE\x86\xA2x");
    // The two double-byte characters take columns 1 to 4 and the x column 5, so the cells checked
    // below are a lead half and a plain one.
    const SavedArea saved = SAVEAREA(1, 10, 27, 14);
    GOTOXY(1, 10);
    TEXTCOLOR(7);
    WRITE("#####");
    RESTOREAREA(saved);
    EXPECT_EQ(row(10, 1, 5), "\x86\xAE\x86\xA2x");
    EXPECT_EQ(console_model().cell(1, 5, 10).attr, 3);
    EXPECT_EQ(console_model().cell(1, 1, 10).attr, 3 | platform::LEAD_HALF);
    EXPECT_EQ(console_model().row_bytes(0, 10, 1, 5), "     ");  // the other bank untouched
}

}  // namespace
}  // namespace sola
