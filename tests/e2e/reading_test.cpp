// Reading, killing and listing as callers meet them, on a message base laid
// out by hand before the server starts: R by number and with routing lines
// in full, read-next with and without filters, what a caller may not see,
// K by whom may, the L forms with their filters and syntax errors, and the
// IB and IN tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bbs_fixture.h"
#include "support/sysop_key.h"

namespace sola::e2e {
namespace {

// Types commands as a caller and compares the answers with fixed text. The builders lay out
// directory and user records; SetUp writes them with the message files and starts the server last.
// Each test then logs in, sends lines through say and in places reads a mark back from disk with
// flag. The expected answers are worked out from the table in SetUp, so a changed row there
// changes answers in several tests. A second caller comes on only after logout.
const std::string PROMPT_END = " >\r\n";

// Writes a length byte at off and the characters behind it. The record keeps its length, but s
// must fit its field, since a longer one overwrites the next.
void putstr(std::string& rec, std::size_t off, std::string_view s) {
    rec[off] = static_cast<char>(s.size());
    rec.replace(off + 1, s.size(), s);
}

struct Msg {
    const char* number;
    char board;
    const char* to;
    const char* from;
    const char* rtime;  // on 19 Dec 26
    const char* subject;
    bool killed = false;
    std::string text = "Hello\r\n";
};

// The last digit of the number picks the directory: 7 goes to msg/MSG7/7, 10 to msg/MSG0/10. The
// record and the stored file must agree on this path.
std::string msgfile(const std::string& number) {
    return "msg/MSG" + number.substr(number.size() - 1) + "/" + number;
}

// Bytes not set here stay zero, among them offset 199, the read mark, so each message starts
// unread.
std::string dir_record(const Msg& m) {
    std::string r(280, '\0');
    putstr(r, 0, m.number);
    putstr(r, 6, std::string("BID") + m.number);
    r[19] = m.board;
    putstr(r, 20, m.to);
    putstr(r, 27, "QA9BBS");
    putstr(r, 34, m.from);
    putstr(r, 41, "QA9BBS");
    // Date and time of receipt, which the lists show. The pair at 60 and 67 is the posting time,
    // 09:00 throughout.
    putstr(r, 48, "261219");
    putstr(r, 55, m.rtime);
    putstr(r, 60, "261219");
    putstr(r, 67, "0900");
    putstr(r, 72, m.subject);
    char size[8];
    std::snprintf(size, sizeof size, "%5zu", m.text.size());
    putstr(r, 153, size);
    putstr(r, 160, msgfile(m.number));
    r[200] = m.killed ? 1 : 0;
    r[277] = 1;
    return r;
}

// last is the previous login as YYMMDDHHMM and decides which messages are new to this caller.
std::string user_record(const char* call, const char* last) {
    std::string r(85, '\0');
    putstr(r, 0, call);
    putstr(r, 61, "2612010000");
    putstr(r, 72, last);
    r[59] = 1;
    r[83] = 'B';
    r[84] = 1;  // normal mode
    return r;
}

// Twelve lines of 29 bytes and one of 14 make 362 bytes, the size ListForms expects for message 7.
std::string routed_text() {
    std::string t;
    for (int i = 1; i <= 12; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "R:261219/0300Z @:QB%02dAA.JPN\r\n", i);
        t += line;
    }
    return t + "Partner text\r\n";
}

// The installation: bulletins on boards A, B and C, private mail to
// QA1ABC and to QA2XYZ, a killed bulletin, a forwarded one with 12
// routing lines. QA1ABC last logged in at 19 Dec 26 11:00.
class Reading : public ::testing::Test {
  protected:
    void SetUp() override {
        bbs_.prepare();
        // The 11:00 login falls between 3 and 7, so on board B the live messages 7, 10 and 11 are
        // new to QA1ABC.
        const std::vector<Msg> msgs = {
            {"3", 'B', "ALL", "QA5FRM", "1000", "Old news"},
            {"4", 'P', "QA1ABC", "QA5FRM", "1100", "For QA1ABC"},
            {"5", 'P', "QA2XYZ", "QA5FRM", "1110", "For QA2XYZ"},
            {"6", 'B', "ALL", "QA5FRM", "1230", "Killed one", true},
            {"7", 'B', "QST", "QA2XYZ", "1200", "Routed hello", false, routed_text()},
            {"8", 'A', "ALL", "QA5FRM", "1300", "On board A"},
            {"9", 'C', "ALL", "QA5FRM", "1310", "On board C"},
            {"10", 'B', "ALL", "QA5FRM", "1320", "Newer hello"},
            {"11", 'B', "JA", "QA5FRM", "1330", "Newest"},
        };
        std::string dir = bbs_.dir().read("dat/SOLA.DIR");
        for (const Msg& m : msgs) {
            dir += dir_record(m);
            bbs_.dir().write(msgfile(m.number), m.text);
        }
        bbs_.dir().write("dat/SOLA.DIR", dir);
        // The next number to give out, one above the highest in the table.
        bbs_.dir().write("dat/SOLA.NUM", "   12\r\n");
        bbs_.dir().write("dat/USER.DAT", bbs_.dir().read("dat/USER.DAT") +
                                             user_record("QA1ABC", "2612191100") +
                                             user_record("QA3DEF", "2612200000"));
        bbs_.start();
    }

    // Waits for the first prompt and drops all that came before it, so that the first say returns
    // its own answer alone.
    std::unique_ptr<Caller> login(std::string_view call) {
        auto caller = bbs_.call(call);
        EXPECT_TRUE(caller->wait_for(PROMPT_END)) << caller->link().received();
        caller->link().take();
        return caller;
    }
    // Waits until the link is down and TNC 1 has shown its text, so that the next login does not
    // overlap this one. The pointer is empty afterwards.
    void logout(std::unique_ptr<Caller>& c) {
        c->send_line("B");
        EXPECT_TRUE(c->wait_for("*** DISCONNECTED", 20000));
        c.reset();
        EXPECT_TRUE(bbs_.tnc_wait(1, "BT <", 20000));
    }
    // The answer to a line: what came before the prompt.
    std::string say(Caller& c, std::string_view line) {
        c.send_line(line);
        EXPECT_TRUE(c.wait_for(PROMPT_END)) << line << ": " << c.link().received();
        const std::string text = c.link().take();
        if (text.starts_with("{")) return {};
        // The prompt opens with a brace. Searching from the end keeps a brace line inside a
        // message text from being taken for it, and at + 2 keeps the line end of the answer.
        const std::size_t at = text.rfind("\r\n{");
        return at == std::string::npos ? text : text.substr(0, at + 2);
    }
    // Reads one byte of a message's record from the file, so it shows what the server has written
    // to disk. The whole number must match: 1 does not find 10.
    char flag(const char* number, std::size_t offset) {
        const std::string dir = bbs_.dir().read("dat/SOLA.DIR");
        for (std::size_t at = 0; at + 280 <= dir.size(); at += 280)
            if (dir.substr(at + 1, static_cast<unsigned char>(dir[at])) == number)
                return dir[at + offset];
        ADD_FAILURE() << "no record " << number;
        return 0;
    }

    BbsFixture bbs_{{.faster = 10, .config = {"A Amateur", "B Bulletins", "C Chat", "TIMEOUT 1"}}};
};

const std::string HEAD3 =
    "Posted: 19 Dec 26 09:00  Receved: 19 Dec 26 10:00\r\n"
    "Message-ID <3_QA9BBS>  Bulletin-ID <BID3> \r\n"
    "To  : ALL@QA9BBS\r\n"
    "From: QA5FRM@QA9BBS\r\n"
    "Subject: Old news\r\n";

// Killed messages, other callers' private mail and unused numbers get this same answer, so it does
// not tell them apart.
std::string notfound(const char* n) {
    return "*** #" + std::string(n) + sjis(" は見つかりません") + "\r\n";
}

TEST_F(Reading, ByNumberAndWithRoutingLines) {
    auto c = login("QA1ABC");
    EXPECT_EQ(say(*c, "R 3"), HEAD3 + "\r\nHello\r\n");
    EXPECT_EQ(flag("3", 199), 1) << "read by someone else than its author";

    // The condensed form names the first ten of the twelve stations, without .JPN, and two dots
    // stand for the rest.
    std::string path = "Path:QB01AA";
    for (int i = 2; i <= 10; ++i)
        path += "!QB" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "AA";
    const std::string condensed = say(*c, "R 7");
    EXPECT_EQ(condensed.substr(condensed.find("Subject: Routed hello\r\n") + 23),
              path + "..\r\nPartner text\r\n");
    const std::string raw = say(*c, "rh 7");
    std::string lines = routed_text();
    EXPECT_EQ(raw.substr(raw.find("Subject: Routed hello\r\n") + 23), lines);

    EXPECT_EQ(say(*c, "R 5"), notfound("5")) << "another caller's private mail";
    EXPECT_EQ(say(*c, "R 6"), notfound("6")) << "killed";
    EXPECT_EQ(say(*c, "R 99"), notfound("99"));
    EXPECT_EQ(say(*c, "RX 3"), "*** Syntax Error\r\n");
    EXPECT_EQ(say(*c, "R 3 >> /tmp/x"), "*** Syntax Error\r\n") << "export is the console's";
    EXPECT_NE(say(*c, "R 4").find("Subject: For QA1ABC"), std::string::npos);
    EXPECT_EQ(flag("4", 199), 1) << "read by its addressee";
}

TEST_F(Reading, ReadNextAndItsFilters) {
    auto c = login("QA1ABC");
    const std::string nomore = sjis("*** これ以上メッセージは有りません") + "\r\n";
    EXPECT_EQ(say(*c, "R"), nomore) << "nothing arrived since the login";
    EXPECT_NE(say(*c, "RN 3").find("Subject: Old news"), std::string::npos);
    // Private mail (P) and the killed 6 are skipped on board B.
    EXPECT_NE(say(*c, "RN").find("Subject: Routed hello"), std::string::npos) << "RN alone";
    // 8 and 9 are on other boards, so 10 follows 7.
    EXPECT_NE(say(*c, "R").find("Subject: Newer hello"), std::string::npos);

    // The sign > selects the addressee, and from 3 on the first message to QST is 7. 10 and 11 go
    // to ALL and JA, so the plain R after it finds nothing.
    EXPECT_NE(say(*c, "rn 3 > qst").find("Subject: Routed hello"), std::string::npos);
    EXPECT_EQ(say(*c, "R"), nomore) << "the filter stays";
    say(*c, "C B");
    EXPECT_NE(say(*c, "RN 3").find("Subject: Old news"), std::string::npos)
        << "the C command cleared it";
    EXPECT_NE(say(*c, "RN 1 < QA2XYZ").find("Subject: Routed hello"), std::string::npos);
}

TEST_F(Reading, KillByWhomMay) {
    auto c = login("QA1ABC");
    const std::string refused = sjis(" は削除できません") + "\r\n";
    const std::string done = sjis(" を削除しました") + "\r\n";
    // A refusal must leave the message live: its author kills the same 3 further down.
    EXPECT_EQ(say(*c, "K 3"), "*** #3" + refused) << "another caller's bulletin";
    EXPECT_EQ(say(*c, "K 4"), "*** #4" + done) << "by its addressee";
    EXPECT_EQ(flag("4", 200), 1);
    EXPECT_EQ(say(*c, "K 4"), notfound("4")) << "no longer live";
    EXPECT_EQ(say(*c, "K"), "*** What?\r\n");
    logout(c);

    auto author = login("QA5FRM");
    say(*author, "R 10");
    EXPECT_EQ(flag("10", 199), 0) << "its author's reading leaves it unread";
    EXPECT_EQ(say(*author, "K 3"), "*** #3" + done) << "by its author";
    EXPECT_EQ(say(*author, "R 3"), notfound("3"));
}

const std::string HEADING = " Msg# Stat Size  To     From   @BBS   Date/Time Title\r\n";

TEST_F(Reading, ListForms) {
    auto c = login("QA1ABC");
    // Newest come first. The @BBS column stays blank although the records hold QA9BBS.
    const std::string l11 = "   11 BH      7 JA     QA5FRM         1219/1330 Newest\r\n";
    const std::string l10 = "   10 BH      7 ALL    QA5FRM         1219/1320 Newer hello\r\n";
    const std::string l7 = "    7 BH    362 QST    QA2XYZ         1219/1200 Routed hello\r\n";
    const std::string l3 = "    3 BH      7 ALL    QA5FRM         1219/1000 Old news\r\n";
    const std::string none = sjis("*** 見つかりません") + "\r\n";

    EXPECT_EQ(say(*c, "L"), HEADING + l11 + l10 + l7) << "new since the login, stopping at 3";
    EXPECT_EQ(say(*c, "LB"), HEADING + l11 + l10 + l7);
    EXPECT_EQ(say(*c, "LL 2"), HEADING + l11 + l10);
    // A range goes by number whatever the login time, so 3 appears; 4 and 5 are private and 6 is
    // killed.
    EXPECT_EQ(say(*c, "L 3 7"), HEADING + l7 + l3);
    EXPECT_EQ(say(*c, "L 7 3"), HEADING + l7 + l3) << "either order";
    EXPECT_EQ(say(*c, "L 1 99 > QST"), HEADING + l7);
    // Filters add up: 7 and 10 both have hello in the title, but only 10 is to ALL.
    EXPECT_EQ(say(*c, "L 1 99 ! hello > ALL"), HEADING + l10);
    EXPECT_EQ(say(*c, "L 1 99 $ BID3"), HEADING + l3);
    EXPECT_EQ(say(*c, "L 1 99 < NOBODY"), none);
    EXPECT_EQ(say(*c, "LA"),
              HEADING + "    8 AH      7 ALL    QA5FRM         1219/1300 On board A\r\n");
    // 4 arrived at 11:00, no later than the last login. LP goes by the read mark, as its answer
    // after R 4 shows.
    EXPECT_EQ(say(*c, "LP"),
              HEADING + "    4 PH      7 QA1ABC QA5FRM         1219/1100 For QA1ABC\r\n")
        << "unread private mail, not another's";
    // The blank after the command is required, L takes two numbers or none, and LL takes exactly
    // one.
    for (const char* bad : {"L<QA5FRM", "L 5", "L 5 X", "LL", "LL 2 3", "L5"})
        EXPECT_EQ(say(*c, bad), "*** Syntax Error\r\n") << bad;

    say(*c, "R 4");
    EXPECT_EQ(say(*c, "LP"), sjis("*** 未読のメールはありません") + "\r\n");
    logout(c);

    // A sysop on the air sees the killed message, marked K, once the
    // challenge is answered.
    write_sysop_keys(bbs_.dir(), "QA9SYS Secret-of-QA9SYS\r\n");
    auto sysop = login("QA9SYS");
    const std::string nothing = say(*sysop, "L 6 6");
    EXPECT_EQ(nothing.find("Killed one"), std::string::npos) << nothing;
    EXPECT_EQ(answer_challenge(*sysop, "Secret-of-QA9SYS").substr(0, 25),
              "*** Sysop's rights given\r");
    EXPECT_EQ(say(*sysop, "L 6 6"),
              HEADING + "    6 BHK     7 ALL    QA5FRM         1219/1230 Killed one\r\n");
}

TEST_F(Reading, BoardTablesIbAndIn) {
    auto c = login("QA3DEF");  // logged in after everything; sees no private mail
    const std::string dashes =
        "------------------------------------- -------------------------------------\r\n";
    // Boards fill the left column first, A and B, then C on the right. The 5 for B agrees with 3,
    // 6, 7, 10 and 11, the killed one included, and 1 + 5 + 1 gives the total without private
    // mail.
    EXPECT_EQ(say(*c, "IB"),
              "Board/Name               Total( new ) Board/Name               Total( new )\r\n" +
                  dashes +
                  "[A] Amateur             :    1        [C] Chat                :    1        \r\n"
                  "[B] Bulletins           :    5        \r\n" +
                  dashes + "Total Messages          :    7\r\n");
    EXPECT_EQ(say(*c, "in"), sjis("*** 新しいメッセージはありません") + "\r\n");
    logout(c);

    auto mine = login("QA1ABC");
    // The 4 for B agrees with 6, 7, 10 and 11, received after 11:00, one more than L lists. P
    // counts message 4.
    EXPECT_EQ(say(*mine, "IN"),
              "Board/Name                 New        Board/Name                 New       \r\n"
              "-------------------------------       -------------------------------      \r\n"
              "[A] Amateur             :   1        [C] Chat                :   1        \r\n"
              "[B] Bulletins           :   4        [P] No Name             :   1        \r\n");
}

}  // namespace
}  // namespace sola::e2e
