// The sysop at the keyboard of a headless server: keys go in on standard
// input, the session bank comes out on standard output. The two ends of the
// server with a caller logged in, the sysop's own session as the BBS and as
// another callsign, watching a port, and the console-only commands.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "support/bbs_fixture.h"

namespace sola::e2e {
namespace {

constexpr int WAIT_MS = 20000;
constexpr const char* SYSOP_PROMPT_END = " B,C,F,H,I,J,K,L,N,R,S >\n";

// Everything the server wrote to standard output from `from` on.
std::string out_since(BbsFixture& bbs, std::size_t from) {
    const std::string& out = bbs.server().out();
    return from < out.size() ? out.substr(from) : "";
}

// Waits until the output from `from` on holds the text.
bool shows(BbsFixture& bbs, std::size_t from, std::string_view text, int timeout_ms = WAIT_MS) {
    return bbs.server().wait_for_out(
        [&](const std::string& out) {
            return out.size() > from && out.find(text, from) != std::string::npos;
        },
        timeout_ms);
}

// The sysop's keys or typed line, then the wait for what must follow.
bool console(BbsFixture& bbs, std::string_view keys, std::string_view until) {
    const std::size_t from = bbs.server().out().size();
    bbs.server().write_stdin(keys);
    return shows(bbs, from, until);
}

std::unique_ptr<Caller> logged_in(BbsFixture& bbs, std::string_view call, int port) {
    auto caller = bbs.call(call, port);
    EXPECT_TRUE(caller->wait_for(" >\r\n")) << caller->link().received();
    return caller;
}

TEST(ConsoleEnds, OrderlyShutdownWaitsForTheSessionOnItsPort) {
    BbsFixture bbs({.ports = 3, .faster = 10});
    bbs.prepare();
    bbs.dir().write("tnc/END.tnc", "BTEXT closed\r\n");
    bbs.start();
    auto caller = logged_in(bbs, "QA1ABC", 2);

    bbs.server().write_stdin("\x18");
    for (const int p : {1, 3}) {
        EXPECT_TRUE(bbs.tnc_wait(p, "CONOK OFF\r", WAIT_MS)) << p;
        EXPECT_TRUE(bbs.tnc_wait(p, "BTEXT closed\r", WAIT_MS)) << p;
    }
    // Port 2's session goes on as before; its TNC has heard nothing of the end.
    caller->link().take();
    caller->send_line("JP");
    EXPECT_TRUE(caller->wait_for("Port[3] ")) << caller->link().received();
    EXPECT_EQ(bbs.tnc_received(2).find("BTEXT"), std::string::npos);
    EXPECT_TRUE(bbs.server().running());

    caller->send_line("B");
    EXPECT_TRUE(caller->wait_for("*** DISCONNECTED", WAIT_MS));
    EXPECT_TRUE(bbs.tnc_wait(2, "CONOK OFF\r", WAIT_MS));
    EXPECT_TRUE(bbs.tnc_wait(2, "BTEXT closed\r", WAIT_MS));
    EXPECT_EQ(bbs.server().wait(WAIT_MS), 0);
    EXPECT_TRUE(bbs.server().out().ends_with("EXist SOLA....\n")) << bbs.server().out();
}

TEST(ConsoleEnds, CtrlZEndsAtOnceWithACallerLoggedIn) {
    BbsFixture bbs;
    bbs.prepare();
    bbs.dir().write("tnc/END.tnc", "BTEXT closed\r\n");
    bbs.start();
    auto caller = logged_in(bbs, "QA1ABC", 1);

    bbs.server().write_stdin("\x1A");
    EXPECT_EQ(bbs.server().wait(WAIT_MS), 0);
    EXPECT_TRUE(bbs.server().out().ends_with("EXist SOLA....\n")) << bbs.server().out();
    // Nothing was said to the TNC on the way out: no END file, no disconnect.
    const std::string tnc = bbs.tnc_received(1);
    EXPECT_EQ(tnc.find("BTEXT"), std::string::npos) << tnc;
    EXPECT_EQ(tnc.find("CONOK OFF"), std::string::npos) << tnc;
}

// A USER.DAT record's ULAST (offset 72: length byte, ten digits).
std::string ulast(const std::string& users, std::size_t record) {
    return users.substr(record * 85 + 73, 10);
}

TEST(SysopSession, LogsInAsTheBbsOnTheSysopRecord) {
    BbsFixture bbs;
    bbs.start();
    const std::string users = bbs.dir().read("dat/USER.DAT");
    ASSERT_EQ(users.size(), 85u);
    ASSERT_EQ(ulast(users, 0), "9001010000");

    std::size_t from = bbs.server().out().size();
    ASSERT_TRUE(console(bbs, "\x05", SYSOP_PROMPT_END)) << bbs.server().out();
    std::string text = out_since(bbs, from);
    EXPECT_TRUE(text.starts_with("[SOLA-1.98h-FH$]\nWellcome to QA9BBS Port{0}\n")) << text;
    EXPECT_NE(text.find("前回の login: 01 Jan 90 00:00\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nQA9BBS {Task-0/B} "), std::string::npos) << text;

    ASSERT_TRUE(console(bbs, "JP\r", SYSOP_PROMPT_END));
    EXPECT_NE(out_since(bbs, from).find("Port[0] Connected to QA9BBS\n"), std::string::npos);
    ASSERT_TRUE(console(bbs, "B\r", "*** Logout port[0]\n"));

    // The login went on the Sysop record; no record for QA9BBS was made.
    const std::string after = bbs.dir().read("dat/USER.DAT");
    EXPECT_EQ(after.size(), 85u);
    EXPECT_NE(ulast(after, 0), "9001010000");

    // The console is free again: a second login shows the first one.
    from = bbs.server().out().size();
    ASSERT_TRUE(console(bbs, "\x05", SYSOP_PROMPT_END));
    EXPECT_EQ(out_since(bbs, from).find("01 Jan 90"), std::string::npos) << out_since(bbs, from);
    ASSERT_TRUE(console(bbs, "B\r", "*** Logout port[0]\n"));
}

// The console's input time-out is twice a caller's: with TIMEOUT 1 a
// caller who logged in after the sysop is timed out while the sysop's
// session still runs, and the sysop goes a minute later.
TEST(SysopSession, TimesOutAfterTwiceTheCallersTime) {
    BbsFixture bbs({.faster = 10, .config = {"TIMEOUT 1"}});
    bbs.start();
    ASSERT_TRUE(console(bbs, "\x05", SYSOP_PROMPT_END));
    const std::size_t from = bbs.server().out().size();
    auto caller = logged_in(bbs, "QA1ABC", 1);
    ASSERT_TRUE(caller->wait_for("*** Time Out! ", 60000)) << caller->link().received();
    EXPECT_TRUE(caller->wait_for("*** DISCONNECTED", WAIT_MS));
    EXPECT_EQ(out_since(bbs, from).find("*** Time Out! "), std::string::npos)
        << "the sysop was timed out first";
    EXPECT_TRUE(shows(bbs, from, "*** Time Out! ", 60000)) << out_since(bbs, from);
    EXPECT_TRUE(shows(bbs, from, "*** Logout port[0]\n"));
}

TEST(SysopSession, CallsignFromTheBoxIsTheSessionsCallsign) {
    BbsFixture bbs;
    bbs.start();
    // An implausible answer keeps the box open for the next one.
    bbs.server().write_stdin("\x15QA1\rqa1abc\r");
    const std::size_t from = bbs.server().out().size();
    ASSERT_TRUE(console(bbs, "\x05", SYSOP_PROMPT_END)) << bbs.server().out();
    EXPECT_NE(out_since(bbs, from).find("\nQA1ABC {Task-0/B} "), std::string::npos)
        << out_since(bbs, from);
    ASSERT_TRUE(console(bbs, "B\r", "*** Logout port[0]\n"));
    const std::string users = bbs.dir().read("dat/USER.DAT");
    ASSERT_EQ(users.size(), 2 * 85u);
    EXPECT_EQ(users.substr(85, 7), std::string("\x06QA1ABC"));

    // SYSOP goes back to the BBS's own callsign.
    bbs.server().write_stdin("\x15SYSOP\r");
    ASSERT_TRUE(console(bbs, "\x05", SYSOP_PROMPT_END));
    EXPECT_NE(out_since(bbs, from).find("\nQA9BBS {Task-0/B} "), std::string::npos);
    ASSERT_TRUE(console(bbs, "B\r", "*** Logout port[0]\n"));
}

// The session bank shows port 1's TNC lines once the console follows the
// port, before anyone logs in; with the status screen up it shows nothing.
TEST(ConsoleWatch, CtrlBShowsThePortsTrafficAndCtrlAStopsIt) {
    BbsFixture bbs({.faster = 10});
    bbs.start();
    // The console takes a key within a cycle, long before a connect is through.
    bbs.server().write_stdin("\x02");
    std::size_t from = bbs.server().out().size();
    auto caller = logged_in(bbs, "QA1ABC", 1);
    ASSERT_TRUE(bbs.server().wait_for_out("Wellcome to QA9BBS Port{1}", WAIT_MS));
    std::string shown = out_since(bbs, from);
    EXPECT_NE(shown.find("*** CONNECTED to QA1ABC"), std::string::npos) << shown;
    caller->send_line("B");
    EXPECT_TRUE(caller->wait_for("*** DISCONNECTED", WAIT_MS));
    ASSERT_TRUE(bbs.server().wait_for_out("*** Logout port[1]", WAIT_MS));
    // The port is idle again once its beacon is out.
    ASSERT_TRUE(bbs.tnc_wait(1, " SOLA> Mail For:\x16\r none\r", WAIT_MS));

    bbs.server().write_stdin("\x01");
    from = bbs.server().out().size();
    auto second = bbs.call("QA2XYZ", 1);
    EXPECT_TRUE(second->wait_for(" >\r\n")) << second->link().received();
    shown = out_since(bbs, from);
    EXPECT_EQ(shown.find("*** CONNECTED to QA2XYZ"), std::string::npos) << shown;
}

// The newest radio login takes a watching console along, but never the
// sysop's own session.
TEST(ConsoleWatch, SysopSessionKeepsTheScreenWhenACallerLogsIn) {
    BbsFixture bbs;
    bbs.start();
    ASSERT_TRUE(console(bbs, "\x05", SYSOP_PROMPT_END));
    const std::size_t from = bbs.server().out().size();
    auto caller = logged_in(bbs, "QA1ABC", 1);
    ASSERT_TRUE(console(bbs, "JP\r", SYSOP_PROMPT_END));
    const std::string shown = out_since(bbs, from);
    EXPECT_NE(shown.find("Port[1] Connected to QA1ABC\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Wellcome to QA9BBS Port{1}"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("QA1ABC {Task-1/B}"), std::string::npos) << shown;
    ASSERT_TRUE(console(bbs, "B\r", "*** Logout port[0]\n"));
}

TEST(SysopCommands, NmGAndT) {
    BbsFixture bbs;
    bbs.start();
    ASSERT_TRUE(console(bbs, "\x05", SYSOP_PROMPT_END));
    std::size_t from = bbs.server().out().size();
    ASSERT_TRUE(console(bbs, "NM\r", SYSOP_PROMPT_END));
    const bool on = out_since(bbs, from).find("*** More ON\n") != std::string::npos;
    EXPECT_NE(out_since(bbs, from).find(on ? "*** More ON\n" : "*** More OFF\n"),
              std::string::npos);
    from = bbs.server().out().size();
    ASSERT_TRUE(console(bbs, "NM\r", SYSOP_PROMPT_END));
    EXPECT_NE(out_since(bbs, from).find(on ? "*** More OFF\n" : "*** More ON\n"), std::string::npos)
        << out_since(bbs, from);

    // G sets the number the next message takes.
    ASSERT_TRUE(console(bbs, "G 500\r", SYSOP_PROMPT_END));
    EXPECT_EQ(bbs.dir().read("dat/SOLA.num"), "500");

    // Port 1 has a TNC, port 2 none; 5 is no port.
    from = bbs.server().out().size();
    ASSERT_TRUE(console(bbs, "T1\r", SYSOP_PROMPT_END));
    EXPECT_EQ(out_since(bbs, from).find("ＴＮＣ"), std::string::npos);
    from = bbs.server().out().size();
    ASSERT_TRUE(console(bbs, "T2\r", SYSOP_PROMPT_END));
    EXPECT_NE(out_since(bbs, from).find("T2\nＴＮＣが有りません\n"), std::string::npos)
        << out_since(bbs, from);
    from = bbs.server().out().size();
    ASSERT_TRUE(console(bbs, "T5\r", SYSOP_PROMPT_END));
    EXPECT_NE(out_since(bbs, from).find("T5\n*** What?\n"), std::string::npos);
    ASSERT_TRUE(console(bbs, "B\r", "*** Logout port[0]\n"));
}

// The sysop logged in, with message 100 posted from a file: a subject
// line and 36 text lines, so the message file has 40 lines with its header.
class SysopMessages : public ::testing::Test {
  protected:
    void start(const char* more) {
        bbs_ = std::make_unique<BbsFixture>(BbsOptions{.config = {more}});
        bbs_->prepare();
        std::string upload = "Forty lines\n";
        for (int i = 1; i <= 36; ++i) upload += "text " + std::to_string(i) + "\n";
        bbs_->dir().write("up.txt", upload);
        bbs_->start();
        ASSERT_TRUE(console(*bbs_, "\x05", SYSOP_PROMPT_END));
        ASSERT_TRUE(console(*bbs_, "G 100\r", SYSOP_PROMPT_END));
        ASSERT_TRUE(console(*bbs_, "SB ALL << up.txt\r", SYSOP_PROMPT_END));
    }
    // Sends a line and returns what came up to the next prompt.
    std::string say(std::string_view line) {
        const std::size_t from = bbs_->server().out().size();
        EXPECT_TRUE(console(*bbs_, std::string(line) + "\r", SYSOP_PROMPT_END)) << line;
        return out_since(*bbs_, from);
    }
    std::string message_file() { return bbs_->dir().read("msg/MSG0/100"); }

    std::unique_ptr<BbsFixture> bbs_;
};

const std::string MESSAGE_HEADER =
    "From: QA9BBS@QA9BBS.\r\nTo:   ALL@QA9BBS\r\nSubject: Forty lines\r\n\r\n";

std::string text_lines(int from, int to, const char* end = "\r\n") {
    std::string t;
    for (int i = from; i <= to; ++i) t += "text " + std::to_string(i) + end;
    return t;
}

TEST_F(SysopMessages, UploadPostsTheFilesLinesUnderTheNumberGSet) {
    start("MORE N");
    EXPECT_EQ(message_file(), MESSAGE_HEADER + text_lines(1, 36));
    const std::string missing = say("SB ALL << missing.txt");
    EXPECT_NE(missing.find("*** file not found MISSING.TXT\n"), std::string::npos) << missing;
    EXPECT_FALSE(bbs_->dir().exists("msg/MSG1/101"));
}

TEST_F(SysopMessages, MorePausesAfterThe8thAnd28thLineAndQStops) {
    start("MORE Y");
    const std::size_t from = bbs_->server().out().size();
    bbs_->server().write_stdin("R 100\r");
    // The key that goes on is typed only once the text has stopped.
    ASSERT_TRUE(shows(*bbs_, from, "text 4\n"));
    bbs_->server().write_stdin(" ");
    ASSERT_TRUE(shows(*bbs_, from, "text 24\n"));
    bbs_->server().write_stdin("q");
    ASSERT_TRUE(shows(*bbs_, from, "FilePath="));
    const std::string shown = out_since(*bbs_, from);
    const std::string more = "--more--(Cansel to push \"Q\")";
    // Headless output keeps the prompt and the blanks that wipe it.
    const std::string wiped = more + std::string(28, ' ');
    EXPECT_NE(shown.find("text 4\n" + wiped + "text 5\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("text 24\n" + wiped + "\nFilePath="), std::string::npos) << shown;
    EXPECT_EQ(shown.find("text 25"), std::string::npos) << shown;
    EXPECT_NE(shown.find(text_lines(5, 24, "\n")), std::string::npos) << shown;
}

// With MORE off the sysop holds a text with Ctrl-S and lets it go on with
// Ctrl-Q, or breaks it off with Ctrl-C; keys typed ahead of the text count.
TEST_F(SysopMessages, CtrlSHoldsCtrlQResumesCtrlCBreaksOff) {
    start("MORE N");
    const std::string broken = say("R 100\r\x03");
    EXPECT_EQ(broken.find("text 1\n"), std::string::npos) << broken;
    EXPECT_NE(broken.find("FilePath="), std::string::npos) << broken;

    const std::size_t from = bbs_->server().out().size();
    bbs_->server().write_stdin("R 100\r\x13");
    ASSERT_TRUE(shows(*bbs_, from, "Subject: Forty lines\n\n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(out_since(*bbs_, from).find("text 1\n"), std::string::npos) << "not held";
    bbs_->server().write_stdin("\x11");
    ASSERT_TRUE(shows(*bbs_, from, "FilePath=msg/msg0\\100 #100"));
    EXPECT_NE(out_since(*bbs_, from).find(text_lines(1, 36, "\n")), std::string::npos);
}

// A listing with MORE on stops after every 20 lines; Q ends it there.
TEST_F(SysopMessages, ListingPausesAfterTwentyLinesAndQStops) {
    start("MORE Y");
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(console(*bbs_, "SB ALL << up.txt\r", SYSOP_PROMPT_END)) << i;
    const std::size_t from = bbs_->server().out().size();
    bbs_->server().write_stdin("LL 25\r");
    ASSERT_TRUE(shows(*bbs_, from, "\n  101 BH"));
    bbs_->server().write_stdin("q");
    ASSERT_TRUE(shows(*bbs_, from, SYSOP_PROMPT_END));
    const std::string listed = out_since(*bbs_, from);
    EXPECT_TRUE(
        listed.starts_with("LL 25\n Msg# Stat Size  To     From   @BBS   Date/Time Title\n"
                           "  120 BH "))
        << listed;
    EXPECT_NE(listed.find("Forty lines\n--more--(Cansel to push \"Q\")"), std::string::npos)
        << listed;
    EXPECT_EQ(listed.find("  100 BH"), std::string::npos) << listed;
}

TEST_F(SysopMessages, ExportWritesTheFileThenAppendsWithANotice) {
    start("MORE N");
    const std::string first = say("R 100 >> out.txt");
    EXPECT_EQ(first.find("text 1"), std::string::npos) << "shown instead of exported";
    const std::string once = bbs_->dir().read("out.txt");
    ASSERT_TRUE(once.ends_with(message_file())) << once;
    const std::string header = once.substr(0, once.size() - message_file().size());
    EXPECT_TRUE(header.starts_with("Posted: ")) << header;
    EXPECT_TRUE(
        header.ends_with("\r\nMessage-ID <100_QA9BBS>  Bulletin-ID <UP.TXT>\r\n"
                         "To  : ALL@QA9BBS\r\nFrom: QA9BBS@QA9BBS\r\n"
                         "Subject: Forty lines\r\n"))
        << header;

    const std::string second = say("R 100 >> out.txt");
    EXPECT_NE(second.find("out.txt は既存ファイルなので追加書き込みします\n"), std::string::npos)
        << second;
    EXPECT_EQ(bbs_->dir().read("out.txt"), once + once);
}

TEST_F(SysopMessages, KilledMessageIsShownAtTheConsoleOnly) {
    start("MORE N");
    EXPECT_NE(say("K 100").find("*** #100 を削除しました\n"), std::string::npos);
    const std::string read = say("R 100");
    EXPECT_NE(read.find("Subject: Forty lines\n\n" + std::string("From: QA9BBS@QA9BBS.\n")),
              std::string::npos)
        << read;
    EXPECT_NE(read.find(text_lines(1, 36, "\n") + "FilePath="), std::string::npos) << read;

    auto caller = logged_in(*bbs_, "QA1ABC", 1);
    caller->link().take();
    caller->send_line("R 100");
    EXPECT_TRUE(caller->wait_for(sjis("*** #100 は見つかりません"))) << caller->link().received();
}

// The directory record of message 100 as SOLA.DIR holds it.
std::string record_100(const std::string& dir) {
    for (std::size_t at = 0; at + 280 <= dir.size(); at += 280)
        if (dir.compare(at, 4,
                        "\x03"
                        "100") == 0)
            return dir.substr(at, 280);
    return "";
}

TEST_F(SysopMessages, EditChangesTheAddresseeAndTheHoldMark) {
    start("MORE N");
    const std::string before = record_100(bbs_->dir().read("dat/SOLA.DIR"));
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(before[278], 0) << "held already";
    const std::string menu =
        "Path: \nCommand= T,B,L,C,H,K,Q (T CALL, B BBS, L HLOC, C PATH, HOLD, KILL, QUIT)\n";
    const std::size_t from = bbs_->server().out().size();
    ASSERT_TRUE(console(*bbs_, "E 100\r", menu));
    ASSERT_TRUE(console(*bbs_, "t qa1abc\r", "To: QA1ABC@QA9BBS\n" + menu));
    ASSERT_TRUE(console(*bbs_, "H\r", "To: QA1ABC@QA9BBS\nHolded \n" + menu));
    ASSERT_TRUE(console(*bbs_, "Q\r", SYSOP_PROMPT_END));
    EXPECT_NE(out_since(*bbs_, from).find("E 100\n#100 from: QA9BBS\nTo: ALL@QA9BBS\n" + menu),
              std::string::npos)
        << out_since(*bbs_, from);

    const std::string after = record_100(bbs_->dir().read("dat/SOLA.DIR"));
    EXPECT_EQ(after.substr(20, 7), std::string("\x06QA1ABC"));  // TOCALL
    EXPECT_NE(after[278], 0);                                   // SMARK1: held
    EXPECT_EQ(after[201], 1);                                   // FWDFLAG
    EXPECT_EQ(after[200], 0);                                   // KILLFLAG untouched
}

// Waits (about twenty seconds at most) until the condition holds.
bool eventually(const std::function<bool()>& holds) {
    for (int i = 0; i < 400; ++i) {
        if (holds()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return holds();
}

// Ctrl-R and Ctrl-K hand their runs to the housekeeping task, which does
// them while the console goes on.
TEST_F(SysopMessages, CtrlRReassignsBoardsAndCtrlKPurgesKilledMessages) {
    start("MORE N");
    ASSERT_TRUE(console(*bbs_, "SB QA1ABC\r", "Subject:\n"));
    ASSERT_TRUE(console(*bbs_, "a killed one\r", "Pse Message #101\n"));
    ASSERT_TRUE(console(*bbs_, "text\r/EX\r", SYSOP_PROMPT_END));
    ASSERT_TRUE(bbs_->dir().exists("msg/MSG1/101"));
    say("K 101");
    ASSERT_TRUE(console(*bbs_, "B\r", "*** Logout port[0]\n"));
    // A rule written after the posting: only the re-assignment applies it.
    bbs_->dir().write("dat/sola.dat", "N ALL\r\n");

    bbs_->server().write_stdin("\x12");
    EXPECT_TRUE(
        eventually([&] { return record_100(bbs_->dir().read("dat/SOLA.DIR"))[19] == 'N'; }));
    EXPECT_TRUE(bbs_->dir().exists("msg/MSG1/101")) << "purged without Ctrl-K";

    bbs_->server().write_stdin("\x0B");
    EXPECT_TRUE(eventually([&] { return !bbs_->dir().exists("msg/MSG1/101"); }));
    EXPECT_TRUE(bbs_->dir().exists("msg/MSG0/100"));
}

}  // namespace
}  // namespace sola::e2e
