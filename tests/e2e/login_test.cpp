// A station calling in: the real server behind a simulated TNC, the test at
// tncsim's caller port. The greeting byte for byte, expert mode, the two
// ways a caller is refused, and the line rules as a caller meets them.
#include <gtest/gtest.h>

#include <string>

#include "support/bbs_fixture.h"

namespace sola::e2e {
namespace {

const std::string SID = "[SOLA-1.98h-FH$]\r\n";

void putstr(std::string& rec, std::size_t off, std::string_view s) {
    rec[off] = static_cast<char>(s.size());
    rec.replace(off + 1, s.size(), s);
}

// A SOLA.DIR record, in use, received at YYMMDD HHMM, for this BBS.
std::string dir_record(const char* number, char board, const char* to, const char* rdate,
                       const char* rtime, bool killed = false) {
    std::string r(280, '\0');
    putstr(r, 0, number);     // MAILNUMBER
    r[19] = board;            // SETBOARD
    putstr(r, 20, to);        // TOCALL
    putstr(r, 27, "QA9BBS");  // TOBBS
    putstr(r, 34, "QA5FRM");  // FROMCALL
    putstr(r, 41, "QA9BBS");  // FROMBBS
    putstr(r, 48, rdate);     // RDATE
    putstr(r, 55, rtime);     // RTIME
    putstr(r, 72, "test");    // SUBJECT
    r[200] = killed ? 1 : 0;  // KILLFLAG
    r[277] = 1;               // DUSE
    return r;
}

// A USER.DAT record of a station that has logged in before.
std::string user_record(const char* call, const char* last, bool normal_mode) {
    std::string r(85, '\0');
    putstr(r, 0, call);           // UCALL
    putstr(r, 61, "2612010000");  // UFIRST
    putstr(r, 72, last);          // ULAST
    r[59] = 1;                    // UPORT
    r[83] = 'B';                  // UBOARD
    r[84] = normal_mode ? 1 : 0;  // UEX
    return r;
}

// What the caller received from the BBS's first byte on, once text came.
std::string session_text(Caller& c, std::string_view until) {
    EXPECT_TRUE(c.wait_for(until, 20000)) << c.link().received();
    const std::string& all = c.link().received();
    const std::size_t connected = all.find("*** CONNECTED to ");
    const std::size_t start = all.find("\r\n", connected);
    return start == std::string::npos ? "" : all.substr(start + 2);
}

TEST(Login, FirstLoginGreetsInNormalMode) {
    BbsFixture bbs({.faster = 10});
    bbs.prepare();
    bbs.dir().write("dat/SOLA.DIR", bbs.dir().read("dat/SOLA.DIR") +
                                        dir_record("3", 'A', "ALL", "261219", "1000") +
                                        dir_record("4", 'P', "QA1ABC", "261219", "1100") +
                                        dir_record("5", 'B', "ALL", "261219", "1200", true));
    bbs.start();
    auto caller = bbs.call("QA1ABC");
    const std::string text = session_text(*caller, " >\r\n");
    const std::string greeting = SID + "Wellcome to QA9BBS Port{1}\r\n" + sjis("前回の login: ") +
                                 "01 Jan 90 00:00\r\n" + sjis("保存メッセージ数は ") + "3\r\n" +
                                 sjis("ただ今 1 局が使用中です") + "\r\n" +
                                 sjis("貴方あてのメールがあります") + "\r\n" + "AP" +
                                 sjis(" のボードに新しいメッセージがあります") + "\r\n";
    EXPECT_EQ(text.substr(0, greeting.size()), greeting);
    EXPECT_EQ(text[greeting.size()], '{') << "the prompt follows the greeting";

    // The beacon renewed at logout names the station with unread mail.
    caller->send_line("B");
    EXPECT_TRUE(caller->wait_for("*** DISCONNECTED", 20000));
    EXPECT_TRUE(bbs.tnc_wait(1, " SOLA> Mail For:\x16\r QA1ABC\r", 20000));
    EXPECT_EQ(bbs.beacon(1), "<QA9BBS SOLA> Mail For:\r QA1ABC");
}

TEST(Login, ExpertModeUserGetsOnlyTheIdentifierLine) {
    BbsFixture bbs;
    bbs.prepare();
    bbs.dir().write("dat/USER.DAT",
                    bbs.dir().read("dat/USER.DAT") + user_record("QA2XYZ", "2612190000", false));
    bbs.start();
    auto caller = bbs.call("QA2XYZ");
    EXPECT_EQ(session_text(*caller, " >\r\n"), SID + "Task-1 >\r\n");
}

TEST(Login, ImplausibleCallsignIsToldAndDisconnected) {
    BbsFixture bbs({.faster = 10});
    bbs.start();
    auto caller = bbs.call("QA1QSL");
    EXPECT_EQ(session_text(*caller, "*** DISCONNECTED\r\n"),
              "Your CallSign is NOT LISENCED!!!\r\n\r\n*** DISCONNECTED\r\n");
}

TEST(Login, StationOutsideThePortsListIsDroppedWithoutAWord) {
    BbsFixture bbs({.faster = 10, .config = {"GCALL1 QA1ABC-1"}});
    bbs.start();
    // The same callsign with another SSID is a stranger too; the listed one is served.
    for (const char* stranger : {"QA1XYZ", "QA1ABC"}) {
        SCOPED_TRACE(stranger);
        auto caller = bbs.call(stranger);
        EXPECT_EQ(session_text(*caller, "*** DISCONNECTED\r\n"), "\r\n*** DISCONNECTED\r\n");
        // The logout ends with the beacon; a call before it would hear the command.
        EXPECT_TRUE(bbs.tnc_wait(1, "Mail For:\x16\r none\r", 20000));
    }
    auto listed = bbs.call("QA1ABC-1");
    EXPECT_EQ(session_text(*listed, SID).substr(0, SID.size()), SID);
}

TEST(Login, TwoCallersOnTwoPortsAtOnce) {
    BbsFixture bbs({.ports = 2});
    bbs.start();
    auto first = bbs.call("QA1ABC", 1);
    ASSERT_TRUE(first->wait_for(" >\r\n"));
    auto second = bbs.call("QA2XYZ", 2);
    const std::string text = session_text(*second, " >\r\n");
    EXPECT_NE(text.find("Wellcome to QA9BBS Port{2}\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(sjis("ただ今 2 局が使用中です")), std::string::npos) << text;
    // Both are served while both are connected.
    first->send_line("JP");
    second->send_line("JP");
    for (Caller* c : {first.get(), second.get()}) {
        EXPECT_TRUE(c->wait_for("Port[1] Connected to QA1ABC")) << c->link().received();
        EXPECT_TRUE(c->wait_for("Port[2] Connected to QA2XYZ")) << c->link().received();
    }
}

TEST(Login, LineRulesAsACallerMeetsThem) {
    BbsFixture bbs;
    bbs.start();
    auto caller = bbs.call("QA1ABC");
    ASSERT_TRUE(caller->wait_for(" >\r\n"));
    caller->link().take();
    // 255 bytes without CR are a line: J and blanks is J alone.
    bbs.send_raw("QA1ABC", "J" + std::string(254, ' '));
    EXPECT_TRUE(caller->wait_for("Usege:J command")) << caller->link().received();
    ASSERT_TRUE(caller->wait_for(" >\r\n"));
    caller->link().take();
    // A backspace after a two-byte character takes the whole character: JP.
    caller->send_line("J\x82\xA0\bP");
    EXPECT_TRUE(caller->wait_for("Port[1] Connected to QA1ABC")) << caller->link().received();
}

TEST(Login, CallerWhoStopsInMidLineIsTimedOut) {
    BbsFixture bbs({.faster = 10, .config = {"TIMEOUT 1"}});
    bbs.start();
    auto caller = bbs.call("QA1ABC");
    ASSERT_TRUE(caller->wait_for(" >\r\n"));
    caller->link().take();
    bbs.send_raw("QA1ABC", "JP");  // and nothing more
    EXPECT_TRUE(caller->wait_for("*** Time Out! ", 20000)) << caller->link().received();
    EXPECT_TRUE(caller->wait_for("*** DISCONNECTED", 20000)) << caller->link().received();
    EXPECT_EQ(caller->link().received().find("Port["), std::string::npos)
        << "the half line is dropped, not carried out";
}

}  // namespace
}  // namespace sola::e2e
