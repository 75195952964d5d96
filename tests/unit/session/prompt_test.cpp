// The counts and the mail flag of the normal-mode prompt over a small
// message index: what counts on a board, what is new since the login, and
// when private mail calls for the notice.
#include "server/session/prompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/soladef.h"
#include "server/messages/index_state.h"

namespace sola {
namespace {

// An index entry in use, unread and not killed.
DIRNODE entry(char board, const char* to, const char* written) {
    // The stamp is ten digits with a two-digit year first: 2612201000 is 20 December, 10:00.
    return {.FBOARD = board, .FTO = to, .FWRITE = written, .FUSE = true};
}

class Prompt : public ::testing::Test {
  protected:
    void SetUp() override {
        // Board B has three entries in use, as the killed one still counts and the free slot does
        // not. With a login at 2612200000 the stamps 2612201000 and 2612201100 are new and
        // 2612190900 is old, which gives " 2/3".
        MSGINDEX = {
            entry('B', "ALL", "2612201000"),
            entry('B', "ALL", "2612190900"),
            {.FBOARD = 'B', .FTO = "ALL", .FWRITE = "2612201500", .FUSE = false},  // a free slot
            {.FBOARD = 'B',
             .FTO = "ALL",
             .FWRITE = "2612201100",
             .FKILL = true,
             .FUSE = true},  // killed, still in use
            entry('P', "QA1ABC", "2612201200"),
            entry('P', "QC3XYZ", "2612201300"),
            {.FBOARD = 'P', .FTO = "QA1ABC", .FWRITE = "2612180000", .FREAD = true, .FUSE = true},
            entry('A', "ALL", "0001010000"),  // the year 2000
        };
    }
    // The index and the current task number are globals, so neither may be left behind for other
    // tests.
    void TearDown() override {
        MSGINDEX.clear();
        CN = 0;
    }
};

// cn becomes the current task number, where 0 is the console; text is the whole expected return
// value, new count before total, with its leading blank.
struct PromptCase {
    const char* name;
    int cn;
    char board;
    const char* since;
    const char* call;
    std::string text;
};

TEST_F(Prompt, CountsNewAndAll) {
    // On board P the caller QA1ABC has one new and one old message, " 1/2". The console row passes
    // QB1SOL, to whom nothing is addressed, so its " 2/3" can only come from CN being 0. As plain
    // text "0001010000" sorts before "9912312359", so the last-century logins check that the year
    // is taken into account.
    const PromptCase cases[] = {
        {"a bulletin board", 1, 'B', "2612200000", "QA1ABC", " 2/3"},
        {"a login stamp equal to a message counts it new", 1, 'B', "2612201000", "QA1ABC", " 2/3"},
        {"board P: only mail to the caller", 1, 'P', "2612200000", "QA1ABC", " 1/2"},
        {"board P on the console: all mail", 0, 'P', "2612200000", "QB1SOL", " 2/3"},
        {"never logged in: everything is new", 1, 'A', "9001010000", "QA1ABC", " 1/1"},
        {"a 1999 login is before a 2000 message", 1, 'A', "9912312359", "QA1ABC", " 1/1"},
        {"a board without messages", 1, 'Z', "2612200000", "QA1ABC", " 0/0"},
    };
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.name);
        CN = static_cast<std::uint8_t>(c.cn);
        // Needed for the call only; the mail flag has its own test below.
        bool unread = false;
        EXPECT_EQ(MAKEPROMPT(c.board, c.since, c.call, unread), c.text);
    }
}

TEST_F(Prompt, UnreadMailForTheCallerOnly) {
    struct MailCase {
        const char* name;
        std::vector<DIRNODE> index;
        bool unread;
    };
    const MailCase cases[] = {
        {"unread mail to the caller", {entry('P', "QA1ABC", "2601010000")}, true},
        {"already read",
         {{.FBOARD = 'P', .FTO = "QA1ABC", .FWRITE = "2601010000", .FREAD = true, .FUSE = true}},
         false},
        {"killed before it was read",
         {{.FBOARD = 'P', .FTO = "QA1ABC", .FWRITE = "2601010000", .FKILL = true, .FUSE = true}},
         false},
        {"a free slot",
         {{.FBOARD = 'P', .FTO = "QA1ABC", .FWRITE = "2601010000", .FUSE = false}},
         false},
        {"mail to another station", {entry('P', "QC3XYZ", "2601010000")}, false},
        {"a bulletin to the caller", {entry('B', "QA1ABC", "2601010000")}, false},
    };
    // A port rather than the console, which counts everybody's mail on board P.
    CN = 1;
    for (const MailCase& c : cases) {
        SCOPED_TRACE(c.name);
        MSGINDEX.assign(c.index.begin(), c.index.end());
        // Starts as the opposite of the expected value, so MAKEPROMPT must write the flag in both
        // cases and not merely leave it.
        bool unread = !c.unread;
        // The prompt is for board B while the mail lies on P: the flag must not depend on the
        // board being shown.
        MAKEPROMPT('B', "2612200000", "QA1ABC", unread);
        EXPECT_EQ(unread, c.unread);
    }
}

}  // namespace
}  // namespace sola
