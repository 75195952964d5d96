// The login's view of the message base: how many messages are stored and
// which boards hold something new since the caller's previous login.
#include "server/messages/board_counts.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/soladef.h"
#include "server/messages/index_state.h"

namespace sola {
namespace {

// Fills MSGINDEX by hand, with no SOLA.DIR on disk, and checks what COUNTMAIL and NEWBOARDS make
// of it. The node helper defaults to a live message to ALL, so a row spells out only what differs.
// NEWBOARDS also depends on the caller, which it finds through CN and CONCALL; the fixture
// therefore logs QA1ABC in on port 1 before each test and empties the shared index afterwards.
DIRNODE node(char board, const char* written, const char* to = "ALL", bool killed = false,
             bool in_use = true) {
    DIRNODE n;
    n.FBOARD = board;
    n.FWRITE = written;
    n.FTO = to;
    n.FKILL = killed;
    n.FUSE = in_use;
    return n;
}

class BoardCounts : public ::testing::Test {
  protected:
    void SetUp() override {
        INITSOLADEF();
        CN = 1;
        CONCALL[1] = "QA1ABC";
    }
    void TearDown() override {
        MSGINDEX.clear();
        CN = 0;
    }
};

TEST_F(BoardCounts, CountMailCountsEveryEntryInUse) {
    // A killed entry still counts as long as it is in use: A and B give "2", and only the free
    // entry C is left out.
    MSGINDEX = {node('A', "2612200000"), node('B', "2612200000", "ALL", true),
                node('C', "2612200000", "ALL", false, false)};
    EXPECT_EQ(COUNTMAIL(), "2");
    MSGINDEX.clear();
    EXPECT_EQ(COUNTMAIL(), "0");
}

TEST_F(BoardCounts, NewBoardsSinceTheLastLogin) {
    // Times are year, month, day, hour and minute with a two-digit year, so plain text order fails
    // across 2000: "9912312359" sorts after "0001010000" but is the older one. The first row also
    // shows that the letters come back in alphabetical order, not in index order. QA1AB is a
    // prefix of the caller QA1ABC and must not match.
    const struct {
        const char* name;
        std::vector<DIRNODE> index;
        const char* since;
        const char* boards;
    } cases[] = {
        {"a first login finds everything new",
         {node('B', "2612201000"), node('A', "9912311200"), node('P', "2612201000", "QA1ABC")},
         "9001010000",
         "ABP"},
        {"older messages are not new, one at the login minute is",
         {node('A', "2612191000"), node('B', "2612200800"), node('C', "2612200801")},
         "2612200800",
         "BC"},
        {"a 1999 message is older than a login of 2000",
         {node('A', "9912312359")},
         "0001010000",
         ""},
        {"private mail counts only for the caller",
         {node('P', "2612201000", "QA2XYZ"), node('P', "2612201000", "QA1AB")},
         "2612200000",
         ""},
        {"killed and free entries are no messages",
         {node('A', "2612201000", "ALL", true), node('B', "2612201000", "ALL", false, false)},
         "2612200000",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MSGINDEX.assign(c.index.begin(), c.index.end());
        EXPECT_EQ(NEWBOARDS(c.since), c.boards);
    }
}

}  // namespace
}  // namespace sola
