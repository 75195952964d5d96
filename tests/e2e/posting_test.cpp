// Posting as callers and partner BBSs meet it through a simulated TNC: the
// S line with all its parts, the prompts, both ends of a text, the message
// files byte for byte in the plain and the mail-box layout, a duplicate
// identifier, and a link that drops in the middle of a text.
#include <gtest/gtest.h>

#include <string>

#include "support/bbs_fixture.h"

namespace sola::e2e {
namespace {

const std::string PROMPT_END = " >\r\n";

// A caller logged in with the greeting read.
std::unique_ptr<Caller> login(BbsFixture& bbs, std::string_view call) {
    auto caller = bbs.call(call);
    EXPECT_TRUE(caller->wait_for(PROMPT_END)) << caller->link().received();
    caller->link().take();
    return caller;
}

// Sends a line and returns what came back up to `until`.
std::string say(Caller& c, std::string_view line, std::string_view until = PROMPT_END) {
    c.send_line(line);
    EXPECT_TRUE(c.wait_for(until)) << line << ": " << c.link().received();
    return c.link().take();
}

// What came before the normal-mode prompt (its board line "{...}" on).
std::string answer(const std::string& text) {
    if (text.starts_with("{")) return {};
    const std::size_t at = text.rfind("\r\n{");
    return at == std::string::npos ? text : text.substr(0, at + 2);
}

// The field of a SOLA.DIR record: a length byte and the text.
std::string field(const std::string& rec, std::size_t off) {
    return rec.substr(off + 1, static_cast<unsigned char>(rec[off]));
}

// The record numbered number in the installation's SOLA.DIR.
std::string record_of(BbsFixture& bbs, std::string_view number) {
    const std::string dir = bbs.dir().read("dat/SOLA.DIR");
    for (std::size_t at = 0; at + 280 <= dir.size(); at += 280) {
        const std::string rec = dir.substr(at, 280);
        if (field(rec, 0) == number) return rec;
    }
    ADD_FAILURE() << "no record " << number;
    return std::string(280, '\0');
}

// "DD Mon YY HH:MM" of a record's date and time fields.
std::string shown(const std::string& date, const std::string& time) {
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return date.substr(4, 2) + " " + months[std::stoi(date.substr(2, 2)) - 1] + " " +
           date.substr(0, 2) + " " + time.substr(0, 2) + ":" + time.substr(2, 2);
}

// The number in "Pse Message #n".
std::string message_number(const std::string& text) {
    const std::size_t at = text.find("Pse Message #");
    EXPECT_NE(at, std::string::npos) << text;
    if (at == std::string::npos) return {};
    return text.substr(at + 13, text.find('\r', at) - at - 13);
}

std::string msgfile(const std::string& number) {
    return "msg/MSG" + number.substr(number.size() - 1) + "/" + number;
}

const std::vector<std::string> CONFIG = {"QTH JPN.ASIA Tokyo", "TIMEOUT 1"};

TEST(Posting, BulletinAndPrivateMailInThePlainLayout) {
    BbsFixture bbs({.faster = 10, .config = CONFIG});
    bbs.prepare();
    // A partner that sends its messages as a user would, without a SID.
    bbs.dir().write("dat/FWD.MB", "M1 2525 QB2XYZ\r\n***EOF\r\n");
    bbs.start();
    auto c = login(bbs, "QA1ABC");

    // A bulletin with every part, ended by "/ex". A user names no other
    // author than itself.
    EXPECT_EQ(say(*c, "sb all @ jpn < qa2xyz $bid123", "Subject:\r\n"), "Subject:\r\n");
    const std::string pse = say(*c, "First bulletin", "\r\n");
    const std::string one = message_number(pse);
    EXPECT_EQ(pse, "Pse Message #" + one + "\r\n");
    c->send_line("Hello all");
    c->send_line("/EXTRA is text");
    say(*c, "/ex");
    EXPECT_EQ(bbs.dir().read(msgfile(one)),
              "From: QA1ABC@QA9BBS.JPN.ASIA \r\n"
              "To:   ALL@JPN\r\n"
              "Subject: First bulletin\r\n"
              "\r\n"
              "Hello all\r\n"
              "/EXTRA is text\r\n");
    const std::string rec = record_of(bbs, one);
    EXPECT_EQ(field(rec, 6), "BID123");
    EXPECT_EQ(rec[19], 'B') << "the default board";
    EXPECT_EQ(rec[200], 0) << "live";
    EXPECT_EQ(rec[279], 0) << "complete";
    EXPECT_NE(bbs.dir().read("dat/FWD.BID").find(" BID123\r\n"), std::string::npos);

    // Private mail to a dotted BBS, ended by Ctrl-Z; the text begins with
    // two routing lines, which the plain layout keeps. Typed by a user,
    // they are text: they say nothing of where the message came from.
    say(*c, "SP QA3DEF @ QB2XYZ.JPN.ASIA", "Subject:\r\n");
    const std::string typed = message_number(say(*c, "Typed route", "\r\n"));
    c->send_line("R:261220/0300Z @:QB3ABC.JPN");
    say(*c, "/EX");
    const std::string own = record_of(bbs, typed);
    EXPECT_EQ(field(own, 41), "QA9BBS");
    EXPECT_EQ(field(own, 202), "");
    c->send_line("B");
    ASSERT_TRUE(c->wait_for("*** DISCONNECTED", 20000));
    ASSERT_TRUE(bbs.tnc_wait(1, "BT <", 20000));

    // From a partner, the author and the routing lines count.
    c = login(bbs, "QB2XYZ");
    say(*c, "SP QA3DEF @ QB2XYZ.JPN.ASIA < QA1ABC", "Subject:\r\n");
    const std::string two = message_number(say(*c, "For you", "\r\n"));
    c->send_line("R:261220/0300Z @:QB3ABC.JPN");
    c->send_line("R:261219/2300Z @:QB4DEF.JPN");
    c->send_line("Text");
    say(*c, "ignored\x1a");
    EXPECT_EQ(bbs.dir().read(msgfile(two)),
              "From: QA1ABC@QA9BBS.JPN.ASIA \r\n"
              "To:   QA3DEF@QB2XYZ.JPN.ASIA\r\n"
              "Subject: For you\r\n"
              "\r\n"
              "R:261220/0300Z @:QB3ABC.JPN\r\n"
              "R:261219/2300Z @:QB4DEF.JPN\r\n"
              "Text\r\n");
    const std::string prv = record_of(bbs, two);
    EXPECT_EQ(prv[19], 'P');
    EXPECT_EQ(field(prv, 27), "QB2XYZ");
    EXPECT_EQ(field(prv, 256), ".JPN.ASIA");
    EXPECT_EQ(field(prv, 41), "QB4DEF") << "the last routing line names the origin";
    EXPECT_EQ(field(prv, 202), "QB3ABCQB4DEF");
    EXPECT_EQ(field(prv, 6), two + "_QA9BBS") << "the default identifier";
}

TEST(Posting, DuplicateIdentifierAndDroppedLink) {
    BbsFixture bbs({.faster = 10, .config = CONFIG});
    bbs.start();
    auto c = login(bbs, "QA1ABC");
    say(*c, "SB ALL $DUP1", "Subject:\r\n");
    const std::string first = message_number(say(*c, "One", "\r\n"));
    say(*c, "/EX");
    // Trailing blanks do not make another identifier.
    EXPECT_EQ(answer(say(*c, "SB ALL $DUP1  ")), "NO - Duplicate BID\r\n");

    // Malformed lines, and the console's upload form on a radio port.
    for (const char* line : {"S", "SB", "SX ALL", "SBALL", "SB ALL << FILE.TXT"})
        EXPECT_EQ(answer(say(*c, line)), "*** Syntax Error\r\n") << line;

    say(*c, "SB ALL", "Subject:\r\n");
    const std::string cut = message_number(say(*c, "Cut short", "\r\n"));
    EXPECT_EQ(std::stoi(cut), std::stoi(first) + 1)
        << "the refused identifier gave its number back, the syntax errors took none";
    c->send_line("a line that arrives");
    c->link().read_for(300);
    c.reset();  // the caller hangs up in the middle of the text
    EXPECT_TRUE(bbs.tnc_wait(1, "BT <", 20000));
    const std::string rec = record_of(bbs, cut);
    EXPECT_EQ(rec[200], 1) << "the reservation stays killed";
    EXPECT_EQ(rec[279], 1) << "and incomplete";
    EXPECT_FALSE(bbs.dir().exists(msgfile(cut)));
}

// A text past MAXSIZE is refused with a clear answer once it has ended,
// and leaves nothing: the next posting takes the same number.
TEST(Posting, TextPastMaxSizeIsRefused) {
    std::vector<std::string> config = CONFIG;
    config.push_back("MAXSIZE 1");
    BbsFixture bbs({.faster = 10, .config = config});
    bbs.start();
    auto c = login(bbs, "QA1ABC");
    say(*c, "SB ALL", "Subject:\r\n");
    const std::string number = message_number(say(*c, "Too long", "\r\n"));
    for (int i = 0; i < 12; ++i) c->send_line(std::string(99, 'a'));
    EXPECT_EQ(answer(say(*c, "/EX")), "*** Too long, not saved (1 KB at most)\r\n");
    EXPECT_FALSE(bbs.dir().exists(msgfile(number)));
    say(*c, "SB ALL", "Subject:\r\n");
    EXPECT_EQ(message_number(say(*c, "Short", "\r\n")), number);
    c->send_line("Fits.");
    EXPECT_EQ(answer(say(*c, "/EX")), "");
    EXPECT_TRUE(bbs.dir().exists(msgfile(number)));
}

// A partner BBS that has called in and announced itself.
std::unique_ptr<Caller> partner(BbsFixture& bbs) {
    auto p = login(bbs, "QB2XYZ");
    say(*p, "[QB2XYZ-1.0-HM$]", ">\r\n");
    return p;
}

TEST(Posting, MailBoxLayout) {
    std::vector<std::string> config = CONFIG;
    config.push_back("PMB YES");
    config.push_back("UTCOFFSET +0900");
    BbsFixture bbs({.faster = 10, .config = config});
    bbs.prepare();
    bbs.dir().write("dat/FWD.MB", "F1 2525 QB2XYZ\r\n***EOF\r\n");
    bbs.start();

    // A partner's bulletin that starts with routing lines.
    auto p = partner(bbs);
    EXPECT_EQ(say(*p, "SB ALL @ JPN < QA2XYZ $BID777", "\r\n"), "OK BID777\r\n");
    p->send_line("Partner news");
    p->send_line("R:261220/0300Z @:QB3ABC.JPN $:BID777");
    p->send_line("R:261219/2300Z @:QB4DEF.JPN");
    p->send_line("R:261219/2200Z @:QB5GHI.JPN");
    p->send_line("Hello");
    say(*p, "\x1a", ">\r\n");
    const std::string bulletin = "3";  // the first number of a new installation
    const std::string rec = record_of(bbs, bulletin);
    EXPECT_EQ(bbs.dir().read(msgfile(bulletin)), "PostedSOLA: 20 Dec 26 07:00 by SOLA Receved: " +
                                                     shown(field(rec, 48), field(rec, 55)) +
                                                     "\r\n"
                                                     "Message-ID:<" +
                                                     bulletin +
                                                     "_QA9BBS> Bulletin-ID:<BID777>\r\n"
                                                     "To: ALL@JPN\r\n"
                                                     "From: QA2XYZ@QB5GHI\r\n"
                                                     "Subject: Partner news\r\n"
                                                     "Path:QB3ABC!QB4DEF!QB5GHI\r\n"
                                                     "Hello\r\n");
    EXPECT_EQ(rec[278], 0) << "its own identifier in the routing line holds nothing";
    p.reset();
    ASSERT_TRUE(bbs.tnc_wait(1, "BT <", 20000)) << "the partner's session ended";

    // A caller's private mail: the header is the mail-box one alone.
    auto c = login(bbs, "QA1ABC");
    say(*c, "SP QA3DEF @ QB2XYZ.JPN.ASIA", "Subject:\r\n");
    const std::string mail = message_number(say(*c, "For you", "\r\n"));
    c->send_line("Text");
    say(*c, "/EX");
    const std::string prv = record_of(bbs, mail);
    EXPECT_EQ(bbs.dir().read(msgfile(mail)),
              "PostedSOLA: " + shown(field(prv, 60), field(prv, 67)) + " by SOLA\r\n" +
                  "Message-ID:<" + mail +
                  "_QA9BBS>\r\n"
                  "To: QA3DEF@QB2XYZ.JPN.ASIA\r\n"
                  "From: QA1ABC@QA9BBS.JPN.ASIA \r\n"
                  "Subject: For you\r\n"
                  "\r\n"
                  "Text\r\n");
    EXPECT_EQ(bbs.dir().list("msg/MSG" + mail.substr(mail.size() - 1)),
              std::vector<std::string>{mail})
        << "no temporary file stays behind";
}

TEST(Posting, BoardRulesPlaceABulletin) {
    BbsFixture bbs({.faster = 10, .config = CONFIG});
    bbs.prepare();
    bbs.dir().write("dat/sola.dat", "a all,qst*\r\nB *JA\r\nC @QB2XYZ\r\n");
    bbs.start();
    auto c = login(bbs, "QA1ABC");
    const struct {
        const char* line;
        char board;
    } cases[] = {
        {"SB QST1", 'A'},        {"SB 1JA", 'B'}, {"SB QSTJA", 'B'},
        {"SB DX @ QB2XYZ", 'C'}, {"SB DX", 'B'},  {"SP QSTJA", 'P'},
    };
    for (const auto& k : cases) {
        say(*c, k.line, "Subject:\r\n");
        const std::string n = message_number(say(*c, k.line, "\r\n"));
        say(*c, "/ex");
        EXPECT_EQ(record_of(bbs, n)[19], k.board) << k.line;
    }
}

}  // namespace
}  // namespace sola::e2e
