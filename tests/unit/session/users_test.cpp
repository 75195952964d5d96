// USER.DAT and the operations a session runs on its record: the first-start
// file, the user list, each USEROP mode against the bytes it must leave in
// the file, and the order and filter of the connected-calls list.
#include "server/session/users.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/dates.h"
#include "common/soladef.h"
#include "common/texts.h"
#include "session/session_bench.h"

namespace sola {
namespace {

using testing::RawUser;
using testing::rawuser;

// These tests write USER.DAT as raw 85-byte records, load it with LOADUSERS, run USEROP on the
// session's text argument, and then compare the file's bytes, the port output and the session
// globals. LOADUSERS has to run after the file is written and before USEROP, because it builds the
// list that FINDUSER searches. A record's number is its position in the file, so record 1 starts
// at byte 85 and record 2 at byte 170. Most cases look at slot 1 of COMMODE and CURRENTBOARD; the
// console tests set CN to 0.
class Users : public testing::SessionBench {};

// EXPECT_EXIT runs LOADUSERS in a child process, so nothing it sets in memory comes back here and
// only the file it wrote can be checked.
TEST_F(Users, FirstStartCreatesTheSysopRecordAndEnds) {
    BBS_CALL = "QB1SOL-10";
    BBSNAME = "Sample Packet BBS Tokyo";
    // The minute can turn while the record is written, so the stamp may equal the one taken before
    // or the one taken after.
    const std::string before = TODAYSTR() + NOWSTR();
    EXPECT_EXIT(LOADUSERS(), ::testing::ExitedWithCode(0), "");
    const std::string after = TODAYSTR() + NOWSTR();
    std::string file = get("USER.DAT");
    // This has to stop the test on a wrong size, since the offsets below would reach past the end
    // of a shorter file.
    ASSERT_EQ(file.size(), 85u);
    // UFIRST is the moment of creation; the rest is fixed.
    const std::string first = file.substr(62, 10);
    // Strings are stored with a length byte in front: byte 61 holds 10 and the ten digits of
    // UFIRST follow at 62.
    EXPECT_EQ(file[61], 10);
    EXPECT_TRUE(first == before || first == after) << first;
    // The home BBS is BBS_CALL without its "-10", and the name is BBSNAME cut to its first 16
    // characters.
    std::string expected = rawuser({.call = "Sysop",
                                    .last = "9001010000",
                                    .port = 0,
                                    .board = 'B',
                                    .normal = true,
                                    .homebbs = "QB1SOL",
                                    .name = "Sample Packet BB",
                                    .first = first});
    EXPECT_EQ(file, expected);
}

TEST_F(Users, LoadBuildsTheListNewestFirstAndFindsExactly) {
    // A torn record at the end is not a record.
    put("USER.DAT", rawuser({.call = "Sysop"}) + rawuser({.call = "QA1ABC"}) +
                        rawuser({.call = "QC3XYZ"}) + std::string(40, 'x'));
    // The file holds 3 * 85 + 40 = 295 bytes, which gives three whole records numbered 0 to 2; the
    // 40 bytes left over must not become record 3.
    LOADUSERS();
    ASSERT_FALSE(FIRSTUSER.empty());
    EXPECT_EQ(FIRSTUSER.front().NUM, 2);
    EXPECT_EQ(FIRSTUSER.front().CALL, "QC3XYZ");
    // The search respects case and full length: neither "qa1abc" nor the shorter "QA1AB" matches
    // QA1ABC. A miss gives -1, because 0 is a valid record number.
    const std::pair<const char*, int> finds[] = {{"Sysop", 0},   {"QA1ABC", 1}, {"QC3XYZ", 2},
                                                 {"qa1abc", -1}, {"QA1AB", -1}, {"SYSOP", -1}};
    for (const auto& [call, num] : finds) EXPECT_EQ(FINDUSER(call), num) << call;
}

// A logged-in user (record 1, expert mode, default board Q) runs one mode.
struct ModeCase {
    const char* name;
    int mode;
    std::string text;
    RawUser after;      // record 1 afterwards
    std::string sent;   // on the port
    std::string back;   // the text argument afterwards
    bool commode;       // COMMODE afterwards (was true)
    char currentboard;  // CURRENTBOARD afterwards (was 'B')
};

TEST_F(Users, EachModeChangesItsFieldOnly) {
    // The stored board Q differs from the current board B set in the loop, so a mode that writes
    // one in place of the other shows up.
    const RawUser base{.call = "QA1ABC", .board = 'Q', .normal = false, .name = "Taro"};
    // Each expected record is a copy of base with one field changed, so a mode that touches a
    // second field fails the file comparison.
    auto with = [&](auto change) {
        RawUser u = base;
        change(u);
        return u;
    };
    const std::string done = TEXT(T::USERS_BOARD_SET) + "\r";
    const std::string what = std::string(WHAT) + "\r";
    // USERBOARD reads its text by position: a blank and then a letter sets the stored default,
    // while a letter in front sets only CURRENTBOARD and what follows it is ignored, so "dx"
    // selects D. It also upper-cases the caller's text in place. The other text modes cut only
    // what they store: "1050011" goes into the file as "105001" but comes back whole.
    const ModeCase cases[] = {
        {"home BBS cut to 6", USERHOMEBBS, "QB2ABC-5",
         with([](RawUser& u) { u.homebbs = "QB2ABC"; }), "", "QB2ABC-5", true, 'B'},
        {"QTH cut to 20", USERQTH, "Minato-ku, Tokyo, Japan",
         with([](RawUser& u) { u.qth = "Minato-ku, Tokyo, Ja"; }), "", "Minato-ku, Tokyo, Japan",
         true, 'B'},
        {"name cut to 16", USERNAME, "Hanako Yamada-Suzuki",
         with([](RawUser& u) { u.name = "Hanako Yamada-Su"; }), "", "Hanako Yamada-Suzuki", true,
         'B'},
        {"postal code cut to 6", USERZIP, "1050011", with([](RawUser& u) { u.zip = "105001"; }), "",
         "1050011", true, 'B'},
        {"blank and letter stores the default board", USERBOARD, " d",
         with([](RawUser& u) { u.board = 'D'; }), done, " D", true, 'B'},
        {"a letter changes only the current board", USERBOARD, "dx", base, "", "DX", true, 'D'},
        {"C alone", USERBOARD, " ", base, what, " ", true, 'B'},
        {"a digit", USERBOARD, "1", base, what, "1", true, 'B'},
        {"a blank and a digit", USERBOARD, " 1", base, what, " 1", true, 'B'},
        {"toggle stores the other mode", USERTOGGLE, "", with([](RawUser& u) { u.normal = true; }),
         "", "", false, 'B'},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The file, the list and both session settings are rebuilt for every case, so no case sees
        // what the one before it stored.
        put("USER.DAT", rawuser({.call = "Sysop"}) + rawuser(base));
        LOADUSERS();
        COMMODE[1] = true;
        CURRENTBOARD[1] = 'B';
        // USEROP may change its argument, so it gets a copy of the constant table entry.
        std::string text = c.text;
        USEROP(text, c.mode);
        // Comparing the whole file also catches a write that lands in the Sysop record or changes
        // the file's length.
        EXPECT_EQ(get("USER.DAT"), rawuser({.call = "Sysop"}) + rawuser(c.after));
        EXPECT_EQ(sent(), c.sent);
        EXPECT_EQ(text, c.back);
        EXPECT_EQ(COMMODE[1], c.commode);
        EXPECT_EQ(CURRENTBOARD[1], c.currentboard);
    }
}

TEST_F(Users, AnEmptyNameClearsTheStoredOne) {
    put("USER.DAT", rawuser({.call = "Sysop"}) + rawuser({.call = "QA1ABC", .name = "Taro"}));
    LOADUSERS();
    std::string text;
    USEROP(text, USERNAME);
    // Record 1 starts at 85 and its name field at offset 35, so this byte was 4 for "Taro" and
    // must now be 0. The characters behind it are not checked.
    EXPECT_EQ(get("USER.DAT")[85 + 35], 0) << "the length byte of UNAME";
}

TEST_F(Users, LoginTakesTheStoredModeAndBoardAndRecordsTheLogin) {
    put("USER.DAT", rawuser({.call = "Sysop"}) + rawuser({.call = "QA1ABC",
                                                          .last = "2612011200",
                                                          .port = 3,
                                                          .board = 'Q',
                                                          .normal = false}));
    LOADUSERS();
    const std::string before = TODAYSTR() + NOWSTR();
    std::string text;
    // Login hands back the stamp of the previous login through text and then overwrites it in the
    // record, so the old value must be read before the new one is written.
    USEROP(text, USERLOGIN);
    const std::string after = TODAYSTR() + NOWSTR();
    EXPECT_EQ(text, "2612011200");
    EXPECT_FALSE(COMMODE[1]);
    EXPECT_EQ(CURRENTBOARD[1], 'Q');
    const std::string file = get("USER.DAT");
    // The last-login digits start at offset 73 of the record, behind their length byte at 72.
    const std::string now = file.substr(85 + 73, 10);
    EXPECT_TRUE(now == before || now == after) << now;
    // Only the stamp and the port change, the port from 3 to this session's 1; board and mode are
    // read but stay as stored.
    EXPECT_EQ(file.substr(85),
              rawuser({.call = "QA1ABC", .last = now, .port = 1, .board = 'Q', .normal = false}));
}

TEST_F(Users, FirstLoginAppendsANeverLoggedInRecordThenLogsIn) {
    put("USER.DAT", rawuser({.call = "Sysop"}) + rawuser({.call = "QA1ABC"}));
    LOADUSERS();
    // This callsign is not in the file, so the login has to create record 2 before it can read it.
    CONCALL[1] = "QD4NEW";
    std::string text;
    USEROP(text, USERLOGIN);
    EXPECT_EQ(text, STARTDATE) << "the greeting shows 01 Jan 90 00:00";
    EXPECT_TRUE(COMMODE[1]);
    EXPECT_EQ(CURRENTBOARD[1], 'B');
    EXPECT_EQ(FINDUSER("QD4NEW"), 2);
    // The new record also goes to the front of the list in memory, so it is found without another
    // LOADUSERS.
    EXPECT_EQ(FIRSTUSER.front().NUM, 2);
    const std::string file = get("USER.DAT");
    ASSERT_EQ(file.size(), 3u * 85);
    const std::string first = file.substr(170 + 62, 10);
    const std::string last = file.substr(170 + 73, 10);
    // The expected record borrows both stamps from the file, so this line proves the other fields;
    // the check on last below shows that the login replaced STARTDATE.
    EXPECT_EQ(file.substr(170),
              rawuser({.call = "QD4NEW", .last = last, .port = 1, .first = first}));
    EXPECT_EQ(first.size(), 10u);
    EXPECT_NE(last, STARTDATE);
}

TEST_F(Users, TheConsoleUsesTheRecordOfItsCallsign) {
    put("USER.DAT", rawuser({.call = "Sysop", .last = "2612011200", .port = 0, .board = 'C'}) +
                        rawuser({.call = "QA1ABC"}));
    LOADUSERS();
    CN = 0;
    // The two names differ on purpose: for CN 0 the record is looked up by CONSOLECALL, not by
    // CONCALL[0]. A lookup by the latter would find nothing and append a third record.
    CONSOLECALL = "Sysop";
    CONCALL[0] = "QB1SOL";
    std::string text;
    USEROP(text, USERLOGIN);
    EXPECT_EQ(text, "2612011200");
    EXPECT_EQ(CURRENTBOARD[0], 'C');
    EXPECT_EQ(get("USER.DAT").size(), 2u * 85) << "no record for QB1SOL";
}

TEST_F(Users, AConsoleWithoutItsRecordGetsOneOnceUnderItsOwnName) {
    put("USER.DAT", rawuser({.call = "QA1ABC"}));
    LOADUSERS();
    CN = 0;
    CONSOLECALL = "Sysop";
    CONCALL[0] = "QB1SOL";
    // The first login appends the missing record and the second must find it again, which fails if
    // creation and lookup use different names.
    for (int login = 0; login < 2; ++login) {
        std::string text;
        USEROP(text, USERLOGIN);
    }
    const std::string file = get("USER.DAT");
    ASSERT_EQ(file.size(), 2u * 85) << "one new record, not one a login";
    // The length byte 5 and the five letters show that the new record is named after CONSOLECALL.
    EXPECT_EQ(file.substr(85, 6), std::string("\x05Sysop"));
}

TEST_F(Users, AMissingFileLaterChangesNothing) {
    put("USER.DAT", rawuser({.call = "Sysop"}) + rawuser({.call = "QA1ABC", .board = 'Q'}));
    LOADUSERS();
    // The file goes away after loading, so the list still knows record 1 while its bytes can no
    // longer be read.
    std::filesystem::remove(path("USER.DAT"));
    // Preset to the opposite of the default, so the check below proves that login set it.
    COMMODE[1] = false;
    std::string text;
    USEROP(text, USERLOGIN);
    EXPECT_EQ(text, STARTDATE);
    EXPECT_TRUE(COMMODE[1]) << "a new user's settings, not left-over ones";
    EXPECT_EQ(CURRENTBOARD[1], 'B');
    text = "QB2ABC";
    USEROP(text, USERHOMEBBS);
    // Storing a field must not create a new file, which would hold none of the earlier records.
    EXPECT_FALSE(std::filesystem::exists(path("USER.DAT")));
}

// Lines of the connected-calls list as the port carries them.
std::string lines(const std::vector<std::string>& ls) {
    std::string out;
    for (const std::string& l : ls) out += l + "\r";
    return out;
}

TEST_F(Users, ConnectedCallsNewestFirstWithTheYearPivot) {
    // The stamps begin with a two-digit year, so plain text order would put 99 first. QF6FFF's
    // 991231 has to sort as older than QG7GGG's 000101 and therefore comes last.
    put("USER.DAT", rawuser({.call = "Sysop", .last = "2612190900", .port = 0}) +
                        rawuser({.call = "QA1ABC", .last = "2612201830", .port = 1}) +
                        rawuser({.call = "QC3XYZ", .last = "9001010000", .port = 1}) +
                        rawuser({.call = "ABCDEF", .last = "2612201900", .port = 1}) +
                        rawuser({.call = "QE5EE", .last = "2612201830", .port = 2}) +
                        rawuser({.call = "QF6FFF", .last = "9912312359", .port = 3}) +
                        rawuser({.call = "QG7GGG", .last = "0001010000", .port = 2}));
    LOADUSERS();
    struct ListCase {
        std::string filter;
        std::vector<std::string> shown;
    };
    const std::vector<std::string> all = {
        // Equal stamps: the record read later first. Never logged in
        // (QC3XYZ) and implausible (ABCDEF) are left out; Sysop is not.
        "QE5EE   [2] 261220/1830", "QA1ABC  [1] 261220/1830", "Sysop   [0] 261219/0900",
        "QG7GGG  [2] 000101/0000", "QF6FFF  [3] 991231/2359"};
    // Only a port number filters. "2" and "3" keep the users last seen on that port, while a
    // letter or "4" lists everyone.
    const ListCase cases[] = {
        {"C", all},
        {"x", all},
        {"4", all},
        {"2", {"QE5EE   [2] 261220/1830", "QG7GGG  [2] 000101/0000"}},
        {"3", {"QF6FFF  [3] 991231/2359"}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.filter);
        std::string text = c.filter;
        USEROP(text, USERLIST);
        // The heading comes first and an empty line closes the list, whatever the filter.
        std::vector<std::string> expected = {"QB1SOL/BBS Connected Calls"};
        expected.insert(expected.end(), c.shown.begin(), c.shown.end());
        expected.push_back("");
        EXPECT_EQ(sent(), lines(expected));
    }
}

TEST_F(Users, ConnectedCallsStopsAfterTwentyLines) {
    std::string file;
    for (int i = 0; i < 25; ++i) {
        // The number runs from 10 to 34, so it always has two digits and serves both as the end of
        // the callsign and as the minute of the stamp.
        const std::string n = std::to_string(10 + i);
        file += rawuser({.call = "QA1A" + n, .last = "26122010" + n, .port = 1});
    }
    put("USER.DAT", file);
    LOADUSERS();
    std::string text = "C";
    USEROP(text, USERLIST);
    std::vector<std::string> expected = {"QB1SOL/BBS Connected Calls"};
    // Newest first, 24 down to 5 makes twenty calls; the five oldest, QA1A10 to QA1A14, fall off.
    // The heading is not counted among the twenty.
    for (int i = 24; i >= 5; --i) {
        const std::string n = std::to_string(10 + i);
        expected.push_back("QA1A" + n + "  [1] 261220/10" + n);
    }
    expected.push_back("");
    EXPECT_EQ(sent(), lines(expected));
}

}  // namespace
}  // namespace sola
