// Header editing at the console: each edit command on a record, and the E
// command run as the console task under the scheduler, with keys typed
// into the in-memory console.
#include "server/messages/header_edit.h"

#include <gtest/gtest.h>

#include "common/console.h"
#include "console_task.h"
#include "platform/console/screen_model.h"
#include "server/core/scheduler.h"
#include "server/messages/message_index.h"

namespace sola {
namespace {

using testing::ConsoleTask;

// Tests EDITCOMMAND alone on a record in memory, then the whole EDITMAIL dialogue on a stored one.
// EDITCOMMAND changes the record it is given and returns false when the dialogue is to end, which
// Q and an empty line both do. For EDITMAIL the keys are queued first, run plays the dialogue as
// task 0, and the test then reads the record back from disk or looks for rows on the screen.
TEST(EditCommand, EachCommand) {
    // Values are cut to their fields: six characters for a callsign, so QA7NEWCALL becomes QA7NEW,
    // and 20 for the location, which loses the final AB. C takes out only the first QB2XYZ of the
    // path, and with an unknown call or none it changes nothing. An unknown command such as X is
    // ignored and the dialogue goes on.
    const struct {
        const char* line;
        const char* to;
        const char* bbs;
        const char* location;
        const char* path;
        char hold;
        bool kill;
        bool more;
    } cases[] = {
        {"T QA7NEWCALL", "QA7NEW", "QB1SOL", "", "QB2XYZQB3ABCQB2XYZ", 0, false, true},
        {"B QB9BBSX", "ALL", "QB9BBS", "", "QB2XYZQB3ABCQB2XYZ", 0, false, true},
        {"L .JPN.ASIA.EARTH.XYZWAB", "ALL", "QB1SOL", ".JPN.ASIA.EARTH.XYZW", "QB2XYZQB3ABCQB2XYZ",
         0, false, true},
        {"C QB2XYZ", "ALL", "QB1SOL", "", "QB3ABCQB2XYZ", 0, false, true},
        {"C QB5NOT", "ALL", "QB1SOL", "", "QB2XYZQB3ABCQB2XYZ", 0, false, true},
        {"C", "ALL", "QB1SOL", "", "QB2XYZQB3ABCQB2XYZ", 0, false, true},
        {"H", "ALL", "QB1SOL", "", "QB2XYZQB3ABCQB2XYZ", 1, false, true},
        {"K", "ALL", "QB1SOL", "", "QB2XYZQB3ABCQB2XYZ", 0, true, true},
        {"X SOMETHING", "ALL", "QB1SOL", "", "QB2XYZQB3ABCQB2XYZ", 0, false, true},
        {"Q", "ALL", "QB1SOL", "", "QB2XYZQB3ABCQB2XYZ", 0, false, false},
        {"", "ALL", "QB1SOL", "", "QB2XYZQB3ABCQB2XYZ", 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.line + "\"");
        DIRFILE r;
        r.TOCALL = "ALL";
        r.TOBBS = "QB1SOL";
        r.FWDPATH = "QB2XYZQB3ABCQB2XYZ";
        EXPECT_EQ(EDITCOMMAND(r, c.line), c.more);
        EXPECT_EQ(r.TOCALL.str(), c.to);
        EXPECT_EQ(r.TOBBS.str(), c.bbs);
        EXPECT_EQ(r.LOCATION.str(), c.location);
        EXPECT_EQ(r.FWDPATH.str(), c.path);
        EXPECT_EQ(r.SMARK1, c.hold);
        EXPECT_EQ(r.KILLFLAG, c.kill);
    }
}

class ConsoleEdit : public ConsoleTask {
  protected:
    void store(const char* number) {
        DIRFILE r;
        r.MAILNUMBER = number;
        r.SETBOARD = 'B';
        r.TOCALL = "ALL";
        r.TOBBS = "QB1SOL";
        r.FROMCALL = "QA1ABC";
        // QB2XYZ stands in the path twice, the first time with an f after it, so the test can tell
        // which occurrence was removed. FWDFLAG is left unset so that a later true can only come
        // from EDITMAIL.
        r.FWDPATH = "QB2XYZfQB3ABCQB2XYZ";
        r.DUSE = true;
        WRITEDIR(r, number);
    }
};

TEST_F(ConsoleEdit, EditsAreStoredWithForwardingSetAtTheEnd) {
    store("7");
    // All keys are queued before the task starts, and each \r ends one command line. Small letters
    // work for commands and callsigns alike. The second H takes back the hold mark that the first
    // one set.
    console_feed_keys("h\rH\rc qb2xyz\rt qa7newcall\rk\rQ\r");
    run([] { EDITMAIL(" 7"); });
    DIRFILE r;
    ASSERT_TRUE(READDIR("7", r));
    EXPECT_EQ(r.SMARK1, 0) << "H twice";
    // Only the six characters of the call are removed, so the f that followed it is now at the
    // front.
    EXPECT_EQ(r.FWDPATH.str(), "fQB3ABCQB2XYZ") << "only the first occurrence goes";
    EXPECT_EQ(r.TOCALL.str(), "QA7NEW");
    EXPECT_TRUE(r.KILLFLAG);
    EXPECT_TRUE(r.FWDFLAG);
}

TEST_F(ConsoleEdit, TheHoldMarkIsShownWhileSet) {
    store("7");
    console_feed_keys("H\rH\r\r");
    run([] { EDITMAIL("7"); });
    // The record is shown before each prompt: for H, for the second H and for the empty line that
    // ends the dialogue. The hold mark is set only at the second of these.
    EXPECT_EQ(rows_with("#7 from: QA1ABC"), 3) << "shown before each of three lines";
    EXPECT_EQ(rows_with("Holded "), 1) << "after the first H only";
    EXPECT_EQ(rows_with("Path: QB2XYZfQB3ABCQB2XYZ"), 3);
}

TEST_F(ConsoleEdit, QuitWithoutEditStillOffersTheMessageToForwarding) {
    store("7");
    console_feed_keys("Q\r");
    run([] { EDITMAIL(" 7"); });
    DIRFILE r;
    ASSERT_TRUE(READDIR("7", r));
    // Leaving with Q still writes the record, with the forwarding flag now set.
    EXPECT_TRUE(r.FWDFLAG);
    EXPECT_FALSE(r.KILLFLAG);
}

TEST_F(ConsoleEdit, UnknownNumber) {
    run([] { EDITMAIL(" 42"); });
    EXPECT_EQ(rows_with("*** Unkown Number #42"), 1);
    const int bank = console_model().shown();
    for (int y = 1; y <= 25; ++y) {
        if (console_model().row_bytes(bank, y).starts_with("***")) {
            // The low four bits of the attribute are the text colour; the mask leaves the
            // background out of the comparison.
            EXPECT_EQ(console_model().cell(bank, 1, y).attr & 0x0F, RED) << "in red";
        }
    }
}

}  // namespace
}  // namespace sola
