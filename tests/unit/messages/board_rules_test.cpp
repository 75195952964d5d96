// The board rules of sola.dat: star patterns, BBS rules, the last matching
// line winning, the 31-line limit, and the re-assignment of one message or
// of all of them.
#include "server/messages/board_rules.h"

#include <gtest/gtest.h>

#include "common/dates.h"
#include "installation.h"
#include "server/core/scheduler.h"
#include "server/messages/message_index.h"
#include "server/session/housekeeping.h"

namespace sola {
namespace {

using testing::Installation;

// Each test writes a sola.dat and some records into a scratch installation, lets SETBOARDS work on
// them and reads the board letter back from disk. SETBOARDS(1) handles the one message named in
// REMAKENUMBER[CN], while SETBOARDS(3) goes through all messages when RELOCATEFLG is raised and
// lowers it afterwards. The last test reaches the same work through HOUSEKEEPTASK under the
// scheduler.
class BoardRules : public Installation {
  protected:
    // A live bulletin (or private mail) on board B.
    void store(const char* number, const char* to, const char* tobbs = "QB1SOL", char board = 'B',
               bool killed = false) {
        DIRFILE r;
        r.MAILNUMBER = number;
        r.SETBOARD = board;
        r.TOCALL = to;
        r.TOBBS = tobbs;
        r.RDATE = "261220";
        r.RTIME = "1200";
        r.DUSE = true;
        r.KILLFLAG = killed;
        WRITEDIR(r, number);
    }
    char board(const char* number) {
        DIRFILE r;
        EXPECT_TRUE(READDIR(number, r));
        return r.SETBOARD;
    }
};

TEST_F(BoardRules, OneMessageByTheLastMatchingLine) {
    put("sola.dat",
        "a all,qst*\r\n"
        "B *JA\r\n"
        "C @QB2XYZ\r\n"
        "P ALL\r\n"
        "; notes: QB3NTE\r\n"
        "1 QB3NTE\r\n");
    const struct {
        const char* name;
        const char* to;
        const char* tobbs;
        char board;
    } cases[] = {
        {"a word of the rule", "ALL", "QB1SOL", 'A'},
        {"a star at the end", "QST1", "QB1SOL", 'A'},
        {"a star at the start", "1JA", "QB1SOL", 'B'},
        {"the later line wins", "QSTJA", "QB1SOL", 'B'},
        {"a BBS rule", "QA1ABC", "QB2XYZ", 'C'},
        {"no rule: the board stays", "QA1ABC", "QB1SOL", 'D'},
        {"a star word is no prefix of a longer call", "XQST1", "QB1SOL", 'D'},
        {"a line naming no board letter is no rule", "QB3NTE", "QB1SOL", 'D'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Board D appears in no rule, so a D read back means that nothing matched. Storing number
        // 7 again in each row also undoes the move made by the row before.
        store("7", c.to, c.tobbs, 'D');
        REMAKENUMBER[CN] = "7";
        SETBOARDS(1);
        EXPECT_EQ(board("7"), c.board);
    }
}

TEST_F(BoardRules, PrivateAndKilledMessagesKeepTheirBoard) {
    put("sola.dat", "A ALL\r\n");
    // Both messages go to ALL, which the rule would move to A, so only the P board and the kill
    // mark can be what holds them back.
    store("5", "ALL", "QB1SOL", 'P');
    store("6", "ALL", "QB1SOL", 'B', true);
    for (const char* n : {"5", "6"}) {
        REMAKENUMBER[CN] = n;
        SETBOARDS(1);
    }
    EXPECT_EQ(board("5"), 'P');
    EXPECT_EQ(board("6"), 'B');
}

TEST_F(BoardRules, OnlyTheFirst31LinesCount) {
    std::string dat;
    for (int i = 0; i < 30; ++i) dat += "X NOBODY\r\n";
    dat += "A FIRST\r\nB LATE\r\n";
    for (int i = 0; i < 8; ++i) dat += "X NOBODY\r\n";
    put("sola.dat", dat);
    std::vector<BOARDRULE> rules;
    ASSERT_TRUE(LOADRULES(rules));
    EXPECT_EQ(rules.size(), 31u);
    store("1", "FIRST", "QB1SOL", 'D');
    store("2", "LATE", "QB1SOL", 'D');
    for (const char* n : {"1", "2"}) {
        REMAKENUMBER[CN] = n;
        SETBOARDS(1);
    }
    EXPECT_EQ(board("1"), 'A') << "line 31";
    EXPECT_EQ(board("2"), 'D') << "line 32 is ignored";
}

TEST_F(BoardRules, RuleTextIsCutAndItsCommasAreBlanks) {
    // 40 characters: the line and a blank, so a word past them is lost.
    put("sola.dat", "A ONE,TWO,THREE,FOUR,FIVE,SIX,SEVEN,EIGHTNINE\n");
    std::vector<BOARDRULE> rules;
    ASSERT_TRUE(LOADRULES(rules));
    ASSERT_EQ(rules.size(), 1u);
    // The blanks that replace the commas count towards the 40 characters: "A ONE TWO THREE FOUR
    // FIVE SIX SEVEN " takes 36, which leaves room for EIGH only.
    EXPECT_EQ(rules[0].RULETEXT.str(), "A ONE TWO THREE FOUR FIVE SIX SEVEN EIGH");
    EXPECT_TRUE(RULEMATCH(rules[0], "SEVEN", ""));
    EXPECT_FALSE(RULEMATCH(rules[0], "EIGHTN", ""));
}

TEST_F(BoardRules, AllMessagesOnRequest) {
    put("sola.dat", "A ALL\r\n");
    store("3", "ALL");
    // Number 4 matches no rule and number 9 is killed, so both must come through the run over all
    // messages unchanged.
    store("4", "QA1ABC");
    store("8", "ALL");
    store("9", "ALL", "QB1SOL", 'B', true);
    RELOCATEFLG = true;
    SETBOARDS(3);
    EXPECT_EQ(board("3"), 'A');
    EXPECT_EQ(board("4"), 'B');
    EXPECT_EQ(board("8"), 'A');
    EXPECT_EQ(board("9"), 'B');
    EXPECT_FALSE(RELOCATEFLG);
}

TEST_F(BoardRules, WithoutSolaDatNothingMovesAndTheRequestIsAnswered) {
    store("3", "ALL");
    RELOCATEFLG = true;
    SETBOARDS(3);
    EXPECT_EQ(board("3"), 'B');
    // The request counts as answered even with no rules to apply; otherwise it would stay pending.
    EXPECT_FALSE(RELOCATEFLG);
}

TEST_F(BoardRules, APostingLeavesAPendingRequestAlone) {
    put("sola.dat", "A ALL\r\n");
    store("3", "ALL");
    REMAKENUMBER[CN] = "3";
    RELOCATEFLG = true;
    SETBOARDS(1);
    // A posting re-assigns its own message only. If it lowered the flag, the run over all messages
    // that the console asked for would be lost.
    EXPECT_TRUE(RELOCATEFLG);
}

// The console's Ctrl-R only raises RELOCATEFLG; the housekeeping task
// does the re-assignment on its next turn, beside the other tasks.
TEST_F(BoardRules, HousekeepingReassignsOnRequest) {
    put("sola.dat", "A ALL\r\n");
    store("3", "ALL");
    store("4", "ALL");
    LASTDATE = TODAYSTR();  // no expiry run today
    RELOCATEFLG = true;
    // Static because the task body is a lambda without captures and can reach no local variable of
    // the test. It is cleared separately, since the initial value of a static is set only once per
    // process.
    static bool done;
    done = false;
    CREATETASK(
        [] {
            for (;;) {
                // Task 0 only watches the flag, and a lowered flag tells it that the housekeeping
                // task has finished the run. Like the idle tasks below, it loops for good and
                // gives up its turn each time round.
                if (!RELOCATEFLG) done = true;
                WAITING();
                NEXTTASK();
            }
        },
        0);
    for (int n = 1; n <= 3; ++n)
        CREATETASK(
            [] {
                for (;;) {
                    WAITING();
                    NEXTTASK();
                }
            },
            n);
    CREATETASK(&HOUSEKEEPTASK, 4);
    // The limit on turns makes the test fail instead of hang if the flag is never lowered.
    for (int turns = 0; !done && turns < 10000; ++turns) SWITCHTASK();
    // The tasks go before the checks, and CN returns to 0 because the scheduler has been running
    // other tasks in between.
    DROPTASKS();
    CN = 0;
    EXPECT_TRUE(done);
    EXPECT_EQ(board("3"), 'A');
    EXPECT_EQ(board("4"), 'A');
}

}  // namespace
}  // namespace sola
