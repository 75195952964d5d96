// The console task under the real scheduler, with keys queued on the
// in-memory console: what each key asks of the other tasks, keys typed
// ahead all taken in one turn (but no endless stream of them), and the
// callsign box's answers and the screen it leaves behind.
#include "server/session/console_task.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/console.h"
#include "common/soladef.h"
#include "platform/console/screen_model.h"
#include "server/core/scheduler.h"

namespace sola {
namespace {

// Runs the real console task as task 0 beside four tasks that only yield, so a change in the
// shared globals during a cycle is the console's doing. A test queues keys with turn(), which
// switches tasks once, and then reads the flags, CONSOLECALL or the screen model. The fixture sets
// the globals and the in-memory console before it creates the tasks, and drops the tasks before it
// resets the globals.
void idle_task() {
    for (;;) {
        WAITING();
        NEXTTASK();
    }
}

class ConsoleTask : public ::testing::Test {
  protected:
    void SetUp() override {
        INITSOLADEF();
        CONSOLEINIT(ConsoleMode::Memory);
        CALIBRATETICK();
        BBS_CALL = "QA9BBS";
        CONSOLECALL = "Sysop";
        TEXTBANKNUMBER = 1;
        SHOWBANK(1);
        CREATETASK(CONSOLETASK, 0);
        for (int n = 1; n <= 4; ++n) CREATETASK(idle_task, n);
    }
    void TearDown() override {
        DROPTASKS();
        INITSOLADEF();
    }

    // Queues the keys and runs one cycle: the console's one turn.
    void turn(std::string_view keys) {
        // Queued before the switch so that they are waiting when the console's turn comes; an
        // empty string gives it a turn without keys.
        console_feed_keys(keys);
        SWITCHTASK();
    }
};

TEST_F(ConsoleTask, KeysSetWhatTheyStandFor) {
    struct Case {
        const char* name;
        std::string keys;
        std::function<bool()> holds;
    };
    // The checks capture nothing and read the globals after the turn. The Ctrl-F keys are two
    // literals because \x062 in one would be read as a single hex escape.
    const Case cases[] = {
        {"Ctrl-B follows port 1", "\x02",
         [] { return CRTF == 1 && TEXTBANKNUMBER == 0 && console_model().shown() == 0; }},
        {"Ctrl-D follows port 3", "\x04", [] { return CRTF == 3 && TEXTBANKNUMBER == 0; }},
        {"Ctrl-A is back on the status screen", "\x03\x01",
         [] { return CRTF == 0 && TEXTBANKNUMBER == 1 && console_model().shown() == 1; }},
        {"Ctrl-K asks for the expiry", "\x0B", [] { return DELETEFLG && !RELOCATEFLG; }},
        {"Ctrl-R asks for the board re-assignment", "\x12",
         [] { return RELOCATEFLG && !DELETEFLG; }},
        {"Ctrl-X shuts down in order and refuses callers on every radio port", "\x18",
         [] {
             // CONYESNO starts at 1 everywhere, so entries 1 to 3 must have been changed to 2 and
             // entry 0 left alone.
             return SHUTDOWNFLG && !EXIST && CONYESNO[0] == 1 && CONYESNO[1] == 2 &&
                    CONYESNO[2] == 2 && CONYESNO[3] == 2;
         }},
        {"Ctrl-Z ends at once", "\x1A", [] { return EXIST && !SHUTDOWNFLG; }},
        {"Ctrl-F asks for a forwarding run on the port typed in its box",
         "\x06"
         "2\r",
         [] { return FWDSTART[2] && !FWDSTART[1] && !FWDSTART[3] && CONYESNO[2] == 2; }},
        {"letters, digits, Escape and other control keys change nothing", "abcXYZ019\x1B\x07\x10",
         [] {
             return CRTF == 0 && TEXTBANKNUMBER == 1 && !DELETEFLG && !RELOCATEFLG &&
                    !SHUTDOWNFLG && !EXIST && !CONN[0] && CONSOLECALL == "Sysop";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new task and reset globals for each row, since a flag such as SHUTDOWNFLG would
        // otherwise carry over into the next.
        TearDown();
        SetUp();
        CONYESNO.fill(1);
        turn(c.keys);
        EXPECT_TRUE(c.holds());
    }
}

TEST_F(ConsoleTask, StartMarksThePortsReadyUntilTheyLookForThemselves) {
    // Set beforehand, so that finding it false shows that the task's start cleared it.
    FWDRECV[2] = true;
    turn("");
    for (int p = 1; p <= 3; ++p) {
        EXPECT_TRUE(FWDEND[p]) << p;
        EXPECT_FALSE(FWDRECV[p]) << p;
        EXPECT_TRUE(TNCCONNECTED[p]) << p;
    }
    EXPECT_FALSE(CONN[0]);
}

TEST_F(ConsoleTask, KeysTypedAheadAreAllTakenInOneTurn) {
    // Ctrl-K, Ctrl-R, Ctrl-C and Ctrl-X with a single task switch: each must leave its effect, and
    // the queue must end empty.
    turn("\x0B\x12\x03\x18");
    EXPECT_TRUE(DELETEFLG);
    EXPECT_TRUE(RELOCATEFLG);
    EXPECT_EQ(CRTF, 2);
    EXPECT_TRUE(SHUTDOWNFLG);
    EXPECT_FALSE(KEYPRESSED());
}

// Bytes that never stop coming on the console's input must not hold up
// the other tasks: a turn takes a few hundred of them at most.
TEST_F(ConsoleTask, AKeyStreamThatNeverPausesLetsTheOthersRun) {
    turn(std::string(1000, 'a'));
    EXPECT_TRUE(KEYPRESSED()) << "all of it in one turn";
}

TEST_F(ConsoleTask, CallsignBoxTakesOnlyAPlausibleAnswer) {
    struct Case {
        const char* name;
        const char* before;
        std::string typed;
        const char* after;
    };
    // Each carriage return ends one answer. In "QA1\rABCDEF\rQA2XYZ\r" the first two are refused
    // and the third is taken; in "QA3ABCDE\r" the D and E find no room, which leaves QA3ABC.
    const Case cases[] = {
        {"a callsign, upper-cased", "Sysop", "qa1abc\r", "QA1ABC"},
        {"SYSOP in any case goes back to the Sysop record", "QA1ABC", "sysop\r", "Sysop"},
        {"the BBS's own callsign is the Sysop record", "QA1ABC", "QA9BBS\r", "Sysop"},
        {"an empty answer keeps it", "QA1ABC", "\r", "QA1ABC"},
        {"an implausible one asks again", "Sysop", "QA1\rABCDEF\rQA2XYZ\r", "QA2XYZ"},
        {"an implausible one, then empty, keeps it", "QA1ABC", "QA1SOS\r\r", "QA1ABC"},
        {"only six characters are taken", "Sysop", "QA3ABCDE\r", "QA3ABC"},
        {"backspace takes a character back", "Sysop", "QA1ABX\bC\r", "QA1ABC"},
    };
    // One task serves all the rows, so the box must also close properly each time for the next
    // Ctrl-U to open it again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CONSOLECALL = c.before;
        turn("\x15" + c.typed);
        EXPECT_EQ(CONSOLECALL.str(), c.after);
        EXPECT_FALSE(KEYPRESSED()) << "keys left after the box closed";
    }
}

// The box overwrites the left of rows 10 to 12; afterwards the cells, the
// cursor and its visibility are what they were, on either bank.
TEST_F(ConsoleTask, CallsignBoxLeavesTheScreenAsItWas) {
    for (const int bank : {1, 0}) {
        SCOPED_TRACE(bank);
        TEXTBANKNUMBER = static_cast<std::uint8_t>(bank);
        SHOWBANK(bank);
        CURSOROFF();
        TEXTCOLOR(CYAN);
        // Rows 9 to 15 reach beyond the box on both sides, so damage just above or below it shows
        // too.
        for (int y = 9; y <= 15; ++y) {
            GOTOXY(1, y);
            WRITE("row " + std::to_string(y) + " under the box .............. end");
        }
        // The current colour now differs from that of the text, so cells put back in the current
        // colour instead of their own would fail the comparison.
        TEXTCOLOR(WHITE);
        GOTOXY(33, 20);
        const platform::ScreenModel& m = console_model();
        std::vector<std::string> rows;
        for (int y = 1; y <= 25; ++y) rows.push_back(m.row_bytes(bank, y));
        // Taken besides the row bytes because the cells carry the colours as well.
        const auto cells = SAVEAREA(1, 1, 80, 25).cells;

        // QA1 is refused, so the box asks a second time before it closes, and the screen must come
        // back after that too.
        turn("\x15QA1\rQA1ABC\r");

        EXPECT_EQ(CONSOLECALL, "QA1ABC");
        for (int y = 1; y <= 25; ++y) EXPECT_EQ(m.row_bytes(bank, y), rows[y - 1]) << "row " << y;
        EXPECT_EQ(SAVEAREA(1, 1, 80, 25).cells, cells) << "colours changed";
        EXPECT_EQ(WHEREX(), 33);
        EXPECT_EQ(WHEREY(), 20);
        EXPECT_FALSE(m.cursor_visible());
    }
}

}  // namespace
}  // namespace sola
