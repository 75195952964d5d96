// The screen model: where bytes land, how two-byte characters keep their
// halves together, scrolling inside a window, and saved areas.
#include "platform/console/screen_model.h"

#include <gtest/gtest.h>

#include <string>

namespace sola::platform {
namespace {

const std::string KA = "\x82\xA9";     // a two-byte character
const std::string HLINE = "\x86\xA2";  // PC-98 horizontal line

class ScreenModelTest : public ::testing::Test {
  protected:
    ScreenModel m;
    std::string row(int y, int x1, int x2) const { return m.row_bytes(m.shown(), y, x1, x2); }
    std::uint8_t attr(int x, int y) const { return m.cell(m.shown(), x, y).attr; }
};

TEST_F(ScreenModelTest, TwoByteCharacterTakesTwoCells) {
    m.go_to(10, 3);
    m.write("A" + KA + "B");
    EXPECT_EQ(row(3, 10, 13), "A" + KA + "B");
    EXPECT_EQ(attr(11, 3), 7 | LEAD_HALF);
    EXPECT_EQ(attr(12, 3), 7 | TRAIL_HALF);
    EXPECT_EQ(m.where_x(), 14);
}

TEST_F(ScreenModelTest, TwoByteCharacterWrittenByteByByteStaysWhole) {
    m.go_to(1, 1);
    m.write(HLINE.substr(0, 1));
    m.write(HLINE.substr(1, 1));
    EXPECT_EQ(row(1, 1, 2), HLINE);
    EXPECT_EQ(attr(2, 1), 7 | TRAIL_HALF);
}

// The edge may be the screen's or a window's; either way the character moves
// whole to the next row, and the column it could not use stays blank.
TEST_F(ScreenModelTest, TwoByteCharacterIsNeverSplitAtTheWindowEdge) {
    struct Case {
        const char* name;
        int x1, x2;
    };
    for (const Case& c : {Case{"screen", 1, 80}, Case{"window", 11, 20}}) {
        SCOPED_TRACE(c.name);
        m.reset();
        m.set_window(c.x1, 5, c.x2, 10);
        m.go_to(c.x2 - c.x1 + 1, 1);  // the window's last column
        m.write(KA);
        EXPECT_EQ(row(5, c.x2, c.x2), " ");
        EXPECT_EQ(row(6, c.x1, c.x1 + 1), KA);
        EXPECT_EQ(m.where_x(), 3);
        EXPECT_EQ(m.where_y(), 2);
    }
}

TEST_F(ScreenModelTest, OverwritingHalfACharacterBlanksTheOtherHalf) {
    struct Case {
        const char* name;
        int x;  // where the single byte goes over the character at 5..6
        std::string expect;
    };
    for (const Case& c : {Case{"lead half", 5, "X "}, Case{"trail half", 6, " X"}}) {
        SCOPED_TRACE(c.name);
        m.reset();
        m.go_to(5, 1);
        m.write(KA);
        m.go_to(c.x, 1);
        m.write("X");
        EXPECT_EQ(row(1, 5, 6), c.expect);
        EXPECT_EQ(attr(5, 1) & (LEAD_HALF | TRAIL_HALF), 0);
        EXPECT_EQ(attr(6, 1) & (LEAD_HALF | TRAIL_HALF), 0);
    }
}

TEST_F(ScreenModelTest, LeadByteWithoutTrailStandsAlone) {
    m.write(KA.substr(0, 1));
    m.write("\r");
    EXPECT_EQ(attr(1, 1), 7);
}

TEST_F(ScreenModelTest, WrappingAndControlBytes) {
    m.go_to(79, 1);
    m.write("ab");  // b fills column 80; the cursor wraps
    EXPECT_EQ(m.where_x(), 1);
    EXPECT_EQ(m.where_y(), 2);
    m.write("xyz\bQ\rR\nS");
    EXPECT_EQ(row(2, 1, 3), "RyQ");
    EXPECT_EQ(row(3, 1, 3), " S ");
    m.write("\a");  // a bell takes no cell
    EXPECT_EQ(m.where_x(), 3);
}

TEST_F(ScreenModelTest, ScrollingStaysInsideTheWindow) {
    for (int y = 1; y <= 24; ++y) {  // a full row 25 would scroll the screen
        m.go_to(1, y);
        m.write(std::string(80, static_cast<char>('A' + y - 1)));
    }
    m.set_window(11, 5, 20, 7);
    m.set_colour(3);
    m.go_to(1, 3);
    m.write("one");
    m.end_line();  // at the bottom of the window: rows 5..7 of columns 11..20 move up
    EXPECT_EQ(m.where_y(), 3);
    EXPECT_EQ(row(4, 1, 80), std::string(80, 'D'));  // above the window
    EXPECT_EQ(row(8, 1, 80), std::string(80, 'H'));  // below it
    EXPECT_EQ(row(5, 1, 21), std::string(10, 'E') + std::string(10, 'F') + "E");
    EXPECT_EQ(row(6, 11, 20), "one" + std::string(7, 'G'));
    EXPECT_EQ(row(7, 10, 21), "G" + std::string(10, ' ') + "G");
    EXPECT_EQ(attr(11, 6), 3);
    EXPECT_EQ(attr(11, 7), 3);  // a new row takes the current colour
}

TEST_F(ScreenModelTest, ScrollingMendsCharactersCutByTheWindowEdge) {
    m.go_to(10, 2);
    m.write(KA);  // columns 10..11 of row 2; the window below starts at 11
    m.set_window(11, 1, 20, 2);
    m.go_to(1, 2);
    m.end_line();
    EXPECT_EQ(row(2, 10, 11), "  ");
    EXPECT_EQ(attr(10, 2) & LEAD_HALF, 0);
}

TEST_F(ScreenModelTest, ClearEmptiesOnlyTheWindow) {
    m.go_to(1, 1);
    m.write(std::string(80, 'x'));
    m.set_window(5, 1, 8, 1);
    m.clear_window();
    EXPECT_EQ(row(1, 1, 10), "xxxx    xx");
    EXPECT_EQ(m.cursor_x(0), 5);
}

TEST_F(ScreenModelTest, CursorAndWindowBelongToTheirBank) {
    m.go_to(5, 6);
    m.show(1);
    m.set_window(1, 10, 80, 20);
    m.go_to(2, 2);
    m.write("s");
    m.show(0);
    EXPECT_EQ(m.where_x(), 5);
    EXPECT_EQ(m.where_y(), 6);
    EXPECT_EQ(m.window().y1, 1);
    EXPECT_EQ(m.row_bytes(1, 11, 2, 2), "s");
    EXPECT_EQ(m.row_bytes(0, 11, 2, 2), " ");
}

TEST_F(ScreenModelTest, InvalidWindowAndPositionAreIgnored) {
    m.set_window(10, 10, 5, 20);
    EXPECT_EQ(m.window().x1, 1);
    m.set_window(1, 1, 81, 25);
    EXPECT_EQ(m.window().x2, 80);
    m.go_to(3, 4);
    m.go_to(81, 1);
    EXPECT_EQ(m.where_x(), 3);
}

TEST_F(ScreenModelTest, SaveAndRestoreGiveBackTheSameCellsAndColours) {
    m.go_to(1, 10);
    m.set_colour(2);
    m.write("ab");
    m.set_colour(4);
    m.write(KA);
    m.set_colour(6);
    m.write(HLINE + "z");
    const std::vector<Cell> before = m.save(1, 10, 27, 14);
    ASSERT_EQ(before.size(), 27u * 5u);

    m.set_colour(7);
    for (int y = 10; y <= 14; ++y) {
        m.go_to(1, y);
        m.write(std::string(27, '#'));
    }
    m.restore(1, 10, 27, 14, before);

    const std::vector<Cell> after = m.save(1, 10, 27, 14);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].ch, before[i].ch) << i;
        EXPECT_EQ(after[i].attr, before[i].attr) << i;
    }
    EXPECT_EQ(row(10, 1, 7), "ab" + KA + HLINE + "z");
    EXPECT_EQ(attr(3, 10), 4 | LEAD_HALF);
    EXPECT_EQ(attr(5, 10), 6 | LEAD_HALF);
}

// The status fields are rewritten on every turn; only a real change may
// cost the terminal a redraw.
TEST_F(ScreenModelTest, VersionCountsOnlyVisibleChanges) {
    m.set_cursor_visible(false);
    const auto v1 = m.version(1);
    m.go_to(20, 9);
    m.write("12:00:00");
    const auto v0 = m.version(0);
    EXPECT_EQ(m.version(1), v1);  // the other bank did not change

    m.go_to(20, 9);
    m.write("12:00:00");
    EXPECT_EQ(m.version(0), v0);  // the same text again, the cursor hidden
    m.go_to(20, 9);
    m.write("12:00:01");
    EXPECT_NE(m.version(0), v0);

    m.set_cursor_visible(true);
    const auto v = m.version(0);
    m.go_to(1, 1);
    EXPECT_NE(m.version(0), v);  // a visible cursor that moves is a change
}

}  // namespace
}  // namespace sola::platform

namespace sola::platform {
namespace {

// A renderer redraws only rows stamped after its last frame: a row left
// unstamped would stay stale on the terminal.
TEST(ScreenModelRows, ChangedRowsAreStamped) {
    struct Case {
        const char* name;
        void (*change)(ScreenModel&);
        int y1, y2;  // the rows that changed
    };
    const Case cases[] = {
        {"write", [](ScreenModel& m) { m.go_to(37, 9), m.write("->"); }, 9, 9},
        {"wrap", [](ScreenModel& m) { m.go_to(80, 3), m.write("ab"); }, 3, 4},
        {"scroll",
         [](ScreenModel& m) {
             m.set_window(1, 5, 80, 7);
             m.go_to(1, 3);
             m.end_line();
         },
         5, 7},
        {"clear",
         [](ScreenModel& m) {
             m.set_window(1, 2, 80, 3);
             m.clear_window();
         },
         2, 3},
        {"restore", [](ScreenModel& m) { m.restore(1, 10, 27, 14, m.save(1, 10, 27, 14)); }, 10,
         14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenModel m;
        for (int y = 1; y <= 24; ++y) m.go_to(1, y), m.write("x");  // non-blank rows
        const auto drawn = m.version(0);
        c.change(m);
        for (int y = 1; y <= ScreenModel::ROWS; ++y)
            EXPECT_EQ(m.row_version(0, y) > drawn, y >= c.y1 && y <= c.y2) << "row " << y;
    }
}

}  // namespace
}  // namespace sola::platform
