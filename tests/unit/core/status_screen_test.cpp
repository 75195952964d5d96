// The status bank on the Memory console: where the frame and each task's
// fields land, in which colours, and when nothing is written at all.
#include "server/core/status_screen.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "common/console.h"
#include "common/soladef.h"
#include "common/texts.h"
#include "platform/console/screen_model.h"
#include "server/messages/index_state.h"

namespace sola {
namespace {

// Each is one double-width character of two bytes, and a byte here fills one column. The top line
// is therefore 2 + 36 * 2 + 2 = 76 columns.
const std::string H = "\x86\xA2", V = "\x86\xA4";

std::string repeat(const std::string& s, int n) {
    std::string out;
    while (n-- > 0) out += s;
    return out;
}

// Each test starts from a freshly drawn frame on bank 1, and the tasks' turns then write their
// fields into it. VERSION has to be set before DRAWFRAME, because the title row carries it.
class StatusScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        INITSOLADEF();
        CONSOLEINIT(ConsoleMode::Memory);
        VERSION = "1.98h";
        TEXTBANKNUMBER = 1;
        SHOWBANK(1);
        DRAWFRAME();
    }
    void TearDown() override { CN = 0; }

    // Columns count from 1 and both ends are included, so row(8, 54, 64) gives eleven bytes.
    static std::string row(int y, int x1, int x2) {
        return console_model().row_bytes(1, y, x1, x2);
    }
    static int colour(int x, int y) {
        return console_model().cell(1, x, y).attr & platform::COLOUR_MASK;
    }
    // DISPSCREEN takes the task from CN, so CN must be set first. The global keeps its value
    // afterwards, which is why TearDown puts it back to 0.
    static void turn(int task) {
        CN = static_cast<std::uint8_t>(task);
        DISPSCREEN();
    }
};

TEST_F(StatusScreenTest, FramePlacesItsTexts) {
    EXPECT_EQ(row(3, 1, 76), "\x86\xAE" + repeat(H, 36) + "\x86\xB2");
    EXPECT_EQ(row(4, 1, 20), V + TEXT(T::STATUS_TITLE) + "1.98h");
    EXPECT_EQ(row(4, 25, 76), TEXT(T::STATUS_SUBTITLE) + V);
    for (int y : {5, 6}) {
        EXPECT_EQ(row(y, 1, 2), V);
        EXPECT_EQ(row(y, 75, 76), V);
    }
    EXPECT_EQ(row(6, 21, 40), "Packet BBS for Linux");
    EXPECT_EQ(row(7, 1, 76), "\x86\xB6" + repeat(H, 36) + "\x86\xBA");
    // Task n has its line on row 9 + n; the later tests rely on this when they read port 2 from
    // row 11.
    for (int n = 0; n <= 4; ++n) EXPECT_EQ(row(9 + n, 40, 47), "Task[" + std::to_string(n) + "] ");
    EXPECT_EQ(row(9, 48, 54), "Console");
    EXPECT_EQ(row(13, 48, 53), "System");
    EXPECT_FALSE(console_model().cursor_visible());
}

// The limits are strict: more than 1,048,576 bytes is green, more than 524,288 yellow, the rest
// red. Larger units are cut, not rounded: 1,000,000,000 / 1024 = 976,562.5 shows as 976,562K.
// 5,000,000,000,000 bytes would be too wide even in K and goes to M.
TEST_F(StatusScreenTest, DiskFreeGroupsAndColours) {
    struct Case {
        std::int64_t bytes;
        const char* field;  // columns 54 to 64
        int colour;
    };
    const Case cases[] = {
        {1'048'577, "  1,048,577", GREEN},
        {1'048'576, "  1,048,576", YELLOW},
        {524'289, "    524,289", YELLOW},
        {524'288, "    524,288", RED},
        {12'345, "     12,345", RED},
        {999, "        999", RED},
        {0, "          0", RED},
        {999'999'999, "999,999,999", GREEN},
        // Beyond nine digits the figure would run into " Disk Free".
        {1'000'000'000, "   976,562K", GREEN},
        {84'945'846'272, "82,954,928K", GREEN},
        {5'000'000'000'000, " 4,768,371M", GREEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        DFREE = c.bytes;
        turn(0);
        EXPECT_EQ(row(8, 54, 64), c.field);
        // Column 64 holds the last digit or the unit whatever the length of the figure, so it is
        // never padding. Column 66 is the D of the label, which must stay white beside a coloured
        // figure.
        EXPECT_EQ(colour(64, 8), c.colour);
        EXPECT_EQ(row(8, 65, 74), " Disk Free");
        EXPECT_EQ(colour(66, 8), WHITE);
    }
}

TEST_F(StatusScreenTest, ConsoleTurnShowsDateAndMessageRange) {
    MINIMAMNUMBER = 12;
    MAXIMAMNUMBER = 34567;
    turn(0);
    EXPECT_EQ(row(5, 3, 11), "Min:   12");
    EXPECT_EQ(row(6, 3, 11), "Max:34567");
    // Only the shape can be checked, since the clock runs on. The match must cover all 26 columns,
    // so a day below 10 needs its leading blank.
    EXPECT_TRUE(std::regex_match(row(9, 2, 27),
                                 std::regex(R"([A-Z][a-z]{2} [ 1-3]\d \([A-Z][a-z]{2}\) \d{4} )"
                                            R"(\d\d:\d\d:\d\d)")))
        << row(9, 2, 27);
    // These globals outlive the test, so the range is cleared by hand.
    MINIMAMNUMBER = MAXIMAMNUMBER = 0;
}

TEST_F(StatusScreenTest, ArrowFollowsTheRunningTask) {
    // The second round covers the step from task 4 back to task 0. All five rows are read each
    // time, so an arrow left behind on the previous row fails too.
    for (int round = 0; round < 2; ++round) {
        for (int task = 0; task <= 4; ++task) {
            SCOPED_TRACE(task);
            turn(task);
            for (int n = 0; n <= 4; ++n) EXPECT_EQ(row(9 + n, 37, 38), n == task ? "->" : "  ");
        }
    }
}

// A task whose last turn only waited leaves the arrow where it was.
TEST_F(StatusScreenTest, ArrowStaysForATaskThatOnlyWaited) {
    turn(2);
    for (int task : {3, 4, 0, 1}) {
        CN = static_cast<std::uint8_t>(task);
        // Called directly because turn() uses the default argument, which moves the arrow.
        DISPSCREEN(false);
    }
    for (int n = 0; n <= 4; ++n) EXPECT_EQ(row(9 + n, 37, 38), n == 2 ? "->" : "  ");
}

TEST_F(StatusScreenTest, NothingIsWrittenUnlessTheStatusBankIsMeantToBeSeen) {
    struct Case {
        const char* name;
        int crtf, bank;
        bool sysop;
    };
    // Each case breaks just one of the three conditions: CRTF 0, TEXTBANKNUMBER 1 and no
    // connection on port 0.
    for (const Case& c : {Case{"watching port 2", 2, 1, false}, Case{"session bank", 0, 0, false},
                          Case{"sysop logged in", 0, 1, true}}) {
        SCOPED_TRACE(c.name);
        CRTF = static_cast<std::uint8_t>(c.crtf);
        TEXTBANKNUMBER = static_cast<std::uint8_t>(c.bank);
        CONN[0] = c.sysop;
        // A new figure gives task 0 something to write, so an unchanged version is not merely due
        // to unchanged content.
        DFREE = 999;
        const auto before = console_model().version(1);
        turn(0);
        turn(4);
        EXPECT_EQ(console_model().version(1), before);
    }
}

TEST_F(StatusScreenTest, PortRowSaysWhatThePortDoes) {
    struct Case {
        const char* name;
        bool conn, fwdstart, fwdrecv, tnc;
        std::string text;
    };
    // A connection decides first: with it, either forwarding flag turns "in use" into
    // "forwarding". Without it, FWDSTART announces forwarding that is due.
    const Case cases[] = {
        {"user", true, false, false, true, TEXT(T::STATUS_IN_USE) + "QA1ABC"},
        {"outgoing forwarding", true, true, false, true, TEXT(T::STATUS_FORWARDING) + "QA1ABC"},
        {"partner called in", true, false, true, true, TEXT(T::STATUS_FORWARDING) + "QA1ABC"},
        {"forwarding due", false, true, false, true, TEXT(T::STATUS_FWD_READY)},
        {"idle", false, false, false, true, TEXT(T::STATUS_WAITING)},
        {"no TNC", false, false, false, false, TEXT(T::STATUS_NO_TNC)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CONN[2] = c.conn;
        FWDSTART[2] = c.fwdstart;
        FWDRECV[2] = c.fwdrecv;
        TNCCONNECTED[2] = c.tnc;
        // The call is set even in the cases without a connection, where the expected text must not
        // show it.
        CONCALL[2] = "QA1ABC";
        turn(2);
        // Each text covers what the previous one left: compare 15 bytes.
        std::string expect = c.text;
        // Pads with blanks to the field width, so remains of a longer earlier text would show up
        // as a difference.
        expect.resize(15, ' ');
        EXPECT_EQ(row(11, 48, 62), expect);
        EXPECT_EQ(row(11, 63, 70), std::string(8, ' '));
    }
    EXPECT_EQ(row(10, 48, 62), std::string(15, ' '));  // port 1 never had its turn
}

TEST_F(StatusScreenTest, HousekeepingNoticesAndFreeMemory) {
    const std::string blank(26, ' ');
    DELETEFLG = true;
    turn(4);
    EXPECT_EQ(row(12, 2, 27), TEXT(T::STATUS_DELETING));
    EXPECT_EQ(colour(2, 12), CYAN);
    EXPECT_EQ(row(13, 2, 27), blank);
    EXPECT_EQ(row(14, 2, 17), std::string(16, ' '));

    // The flags change between two turns of the same task, so the deleting notice must be blanked
    // again and not just left unwritten.
    DELETEFLG = false;
    RELOCATEFLG = true;
    SHUTDOWNFLG = true;
    turn(4);
    EXPECT_EQ(row(12, 2, 27), blank);
    EXPECT_EQ(row(13, 2, 27), TEXT(T::STATUS_RELOCATING));
    EXPECT_EQ(row(14, 2, 17), TEXT(T::STATUS_ENDING));

    // The amount depends on the machine, so only the form is checked: one decimal, a unit and
    // blanks up to column 74.
    EXPECT_TRUE(std::regex_match(row(6, 64, 74), std::regex(R"( *\d+\.\d[KMG]B *)")))
        << row(6, 64, 74);
    EXPECT_EQ(colour(64, 6), WHITE);
    EXPECT_EQ(row(6, 75, 76), V);  // the frame stays whole
}

// The number is right-aligned in at least six columns and the whole is filled to eleven. Unlike
// the disk figure it is rounded: 524,595 / 1024 = 512.299 gives 512.3. 9999999.0KB just fits,
// while 10240000.0KB would take twelve columns and so becomes 10000.0MB.
TEST(FreeMemoryField, KilobytesWithOneDecimalInElevenColumns) {
    struct Case {
        std::int64_t bytes;
        const char* field;
    };
    const Case cases[] = {
        {524'595, " 512.3KB   "},
        {0, "   0.0KB   "},
        {9'999'999LL * 1024, "9999999.0KB"},
        // A figure that would reach the frame at column 75 goes to MB.
        {10'240'000LL * 1024, "10000.0MB  "},
        {24'141'576LL * 1024, "23575.8MB  "},
    };
    for (const Case& c : cases) EXPECT_EQ(free_memory_field(c.bytes), c.field) << c.bytes;
}

}  // namespace
}  // namespace sola
