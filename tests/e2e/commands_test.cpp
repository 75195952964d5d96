// The command interpreter as a caller meets it through a simulated TNC: the
// three prompt forms, "*** What?" for what has no meaning on a radio port,
// help and information, the connected-calls list and port status, the
// personal settings and the board command, and the input time-out.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/bbs_fixture.h"
#include "tests/unit/support/raw_user.h"

namespace sola::e2e {
namespace {

using testing::RawUser;
using testing::rawuser;

// What came back for a line: the answer, and the prompt after it.
struct Reply {
    std::string answer;
    std::string prompt;
};

// The prompt is the last line ("Task-1 >", ">" or the normal one) and, in
// normal mode, the lines from the board line "{...}" on.
Reply split(const std::string& text) {
    std::size_t last = text.size() >= 3 ? text.rfind("\r\n", text.size() - 3) : std::string::npos;
    last = last == std::string::npos ? 0 : last + 2;
    std::size_t start = last;
    if (text.find(" {Task-", last) != std::string::npos) {
        const std::size_t board = text.rfind("\r\n{", last);
        start = board == std::string::npos ? (text[0] == '{' ? 0 : last) : board + 2;
    }
    return {text.substr(0, start), text.substr(start)};
}

// Sends a line and waits for the next prompt.
Reply say(Caller& c, std::string_view line, std::string_view prompt_end = " >\r\n") {
    c.link().take();
    c.send_line(line);
    EXPECT_TRUE(c.wait_for(prompt_end)) << line << ": " << c.link().received();
    return split(c.link().take());
}

// A caller logged in with the greeting read.
std::unique_ptr<Caller> login(BbsFixture& bbs, std::string_view call) {
    auto caller = bbs.call(call);
    EXPECT_TRUE(caller->wait_for(" >\r\n")) << caller->link().received();
    caller->link().take();
    return caller;
}

// B, and the server's logout to its end: the beacon renewed.
void logout(BbsFixture& bbs, Caller& c) {
    c.send_line("B");
    EXPECT_TRUE(c.wait_for("*** DISCONNECTED", 20000)) << c.link().received();
    EXPECT_TRUE(bbs.tnc_wait(1, "Mail For:\x16\r none\r", 20000));
}

std::string lines(const std::vector<std::string>& ls) {
    std::string out;
    for (const std::string& l : ls) out += l + "\r\n";
    return out;
}

const std::string WHAT_LINE = "*** What?\r\n";

bool normal_prompt(const std::string& prompt, const std::string& board_line, char board) {
    const std::regex form("\\{" + board_line + "\\}\r\nQA1ABC \\{Task-1/" + board +
                          "\\} \\d{4} B,C,H,I,J,K,L,N,R,S >\r\n");
    return std::regex_match(prompt, form);
}

TEST(Commands, ThePromptForms) {
    BbsFixture bbs({.faster = 10, .config = {"B Bulletins"}});
    bbs.prepare();
    // A partner that only calls in: its hours never come.
    bbs.dir().write("dat/FWD.MB", "M1 2525 QA1ABC\r\n***EOF\r\n");
    bbs.start();
    auto caller = bbs.call("QA1ABC");
    ASSERT_TRUE(caller->wait_for(" >\r\n"));
    EXPECT_TRUE(normal_prompt(split(caller->link().take()).prompt, "Bulletins 0/0", 'B'));

    Reply r = say(*caller, "NE");
    EXPECT_EQ(r.answer, "");
    EXPECT_EQ(r.prompt, "Task-1 >\r\n");
    r = say(*caller, "ne");
    EXPECT_TRUE(normal_prompt(r.prompt, "Bulletins 0/0", 'B')) << r.prompt;

    // A partner BBS's identifier line gets no answer and the bare prompt;
    // a line that only looks like one is ignored as well.
    r = say(*caller, "[ABC-1.0-HM]");
    EXPECT_EQ(r.answer, "");
    EXPECT_TRUE(normal_prompt(r.prompt, "Bulletins 0/0", 'B')) << r.prompt;
    r = say(*caller, "[ABC-1.0-HM$]", ">\r\n");
    EXPECT_EQ(r.answer + r.prompt, ">\r\n");
    // From a partner, any report line ends the session.
    caller->send_line("*** anything");
    EXPECT_TRUE(caller->wait_for("*** DISCONNECTED", 20000)) << caller->link().received();
}

TEST(Commands, WhatForLinesWithoutMeaningHere) {
    BbsFixture bbs({.faster = 10});
    bbs.start();
    auto caller = login(bbs, "QA1ABC");
    // E, G, T and Y are the console's; help is not H and a blank.
    for (const char* line : {"", "E", "e 12", "G 500", "T1", "Y", "help", "ix", "***", "Q", "7"}) {
        EXPECT_EQ(say(*caller, line).answer, WHAT_LINE) << "line: " << line;
    }
    // The TNC's own report, typed or relayed, ends the session.
    caller->send_line("*** DISCONNECTED");
    EXPECT_TRUE(caller->wait_for("*** DISCONNECTED\r\n", 20000));
    EXPECT_TRUE(bbs.tnc_wait(1, "D\r", 20000));
}

TEST(Commands, HelpAndInformation) {
    BbsFixture bbs({.faster = 10});
    bbs.prepare();
    bbs.dir().write("hlp/SOLA.HLP",
                    "SOLA help\r\n@_@\r\nCommands: B C H I J N\r\n@_R\r\nR n: read message n\r\n"
                    "@_S\r\nS call: send\r\n");
    bbs.start();
    auto caller = login(bbs, "QA1ABC");
    EXPECT_EQ(say(*caller, "H").answer, "Commands: B C H I J N\r\n");
    EXPECT_EQ(say(*caller, "H R").answer, " \r\nSOLA help\r\nR n: read message n\r\n");
    EXPECT_EQ(say(*caller, "h s").answer, " \r\nSOLA help\r\nS call: send\r\n");
    EXPECT_EQ(say(*caller, "H RE").answer, "*** Syntax Error\r\n");
    EXPECT_EQ(say(*caller, "I").answer, sjis("*** Infomation はありません。") + "\r\n");
    bbs.dir().write("hlp/SOLA.INF", "QA9BBS in Tokyo\r\n" + sjis("ようこそ") + "\r\n");
    EXPECT_EQ(say(*caller, "I").answer, "QA9BBS in Tokyo\r\n" + sjis("ようこそ") + "\r\n");
}

TEST(Commands, RecentLoginsAndPortStatus) {
    BbsFixture bbs({.faster = 10, .date = "2026-12-20 12:00:00"});
    bbs.prepare();
    // 22 stations who logged in (in 2027, later than the caller's own
    // login in 2026), every third on port 2; one who never did and one whose
    // callsign is not plausible.
    std::string users = rawuser({.call = "Sysop", .last = "2701010000", .port = 0});
    std::vector<std::string> all, port2;
    for (int i = 0; i < 22; ++i) {
        const std::string n = std::to_string(10 + i);
        const int port = i % 3 == 0 ? 2 : 1;
        users += rawuser({.call = "QB1A" + n, .last = "27010112" + n, .port = port});
        const std::string line = "QB1A" + n + "  [" + std::to_string(port) + "] 270101/12" + n;
        all.insert(all.begin(), line);
        if (port == 2) port2.insert(port2.begin(), line);
    }
    users += rawuser({.call = "QC1NEW", .last = "9001010000"}) +
             rawuser({.call = "NOCALL", .last = "2801010000"});
    bbs.dir().write("dat/USER.DAT", users);
    bbs.start();
    auto caller = login(bbs, "QA1ABC");

    EXPECT_EQ(say(*caller, "J").answer,
              lines({"Usege:J command", sjis("JC: 最近のアクセス状況"),
                     sjis("JP: 現在の各ポートの使用状況"), sjis("J1: port[1]のアクセス状況"),
                     sjis("J2: port[2]のアクセス状況"), sjis("J3: port[3]のアクセス状況")}));
    all.resize(20);
    all.insert(all.begin(), "QA9BBS/BBS Connected Calls");
    all.push_back("");
    EXPECT_EQ(say(*caller, "JC").answer, lines(all));
    port2.insert(port2.begin(), "QA9BBS/BBS Connected Calls");
    port2.push_back("");
    EXPECT_EQ(say(*caller, "j2").answer, lines(port2));
    EXPECT_EQ(say(*caller, "JP").answer,
              lines({"Port[0] Idling", "Port[1] Connected to QA1ABC", "Port[2] TNC Not connected",
                     "Port[3] TNC Not connected"}));
    EXPECT_EQ(say(*caller, "JX").answer, "");
}

TEST(Commands, PersonalSettingsAreStored) {
    BbsFixture bbs({.faster = 10});
    bbs.start();
    auto caller = login(bbs, "QA1ABC");
    for (const char* line :
         {"N Taro Yamada-Suzuki", "NH QB2XYZ-1", "NQ Minato-ku, Tokyo, Japan", "NZ 1050011"}) {
        EXPECT_EQ(say(*caller, line).answer, "") << line;
    }
    EXPECT_EQ(say(*caller, "NM").answer, WHAT_LINE) << "paging is the console's";
    EXPECT_EQ(say(*caller, "NX").answer, WHAT_LINE);
    // Three switches: expert mode is stored for the next login.
    EXPECT_EQ(say(*caller, "NE").prompt, "Task-1 >\r\n");
    EXPECT_NE(say(*caller, "NE").prompt, "Task-1 >\r\n");
    EXPECT_EQ(say(*caller, "NE").prompt, "Task-1 >\r\n");
    logout(bbs, *caller);

    const std::string file = bbs.dir().read("dat/USER.DAT");
    ASSERT_EQ(file.size(), 2u * 85) << "the Sysop record and the caller's";
    const std::string record = file.substr(85);
    EXPECT_EQ(record, rawuser({.call = "QA1ABC",
                               .last = record.substr(73, 10),
                               .port = 1,
                               .board = 'B',
                               .normal = false,
                               .homebbs = "QB2XYZ",
                               .qth = "Minato-ku, Tokyo, Ja",
                               .name = "Taro Yamada-Suzu",
                               .zip = "105001",
                               .first = record.substr(62, 10)}));

    auto again = bbs.call("QA1ABC");
    ASSERT_TRUE(again->wait_for(" >\r\n")) << again->link().received();
    const std::string& text = again->link().received();
    EXPECT_EQ(text.substr(text.find("[SOLA-")), "[SOLA-1.98h-FH$]\r\nTask-1 >\r\n");
}

TEST(Commands, BoardCommand) {
    BbsFixture bbs({.faster = 10, .config = {"A All stations", "B Bulletins", "D Digital"}});
    bbs.start();
    auto caller = login(bbs, "QA1ABC");
    // A blank and a letter stores the default board; the current one stays.
    Reply r = say(*caller, "C d");
    EXPECT_EQ(r.answer, sjis("*** 完了しました。") + "\r\n");
    EXPECT_TRUE(normal_prompt(r.prompt, "Bulletins 0/0", 'B')) << r.prompt;
    // A letter changes the current board only.
    r = say(*caller, "ca");
    EXPECT_EQ(r.answer, "");
    EXPECT_TRUE(normal_prompt(r.prompt, "All stations 0/0", 'A')) << r.prompt;
    EXPECT_EQ(say(*caller, "C").answer, WHAT_LINE);
    EXPECT_EQ(say(*caller, "C1").answer, WHAT_LINE);
    EXPECT_EQ(say(*caller, "C 1").answer, WHAT_LINE);
    logout(bbs, *caller);

    auto again = bbs.call("QA1ABC");
    ASSERT_TRUE(again->wait_for(" >\r\n")) << again->link().received();
    EXPECT_TRUE(normal_prompt(split(again->link().take()).prompt, "Digital 0/0", 'D'));
}

TEST(Commands, SilenceAtThePromptTimesOut) {
    BbsFixture bbs({.faster = 20, .config = {"TIMEOUT 1"}});
    bbs.start();
    auto caller = login(bbs, "QA1ABC");
    ASSERT_TRUE(caller->wait_for("*** DISCONNECTED", 30000)) << caller->link().received();
    const std::regex form("\\*\\*\\* Time Out! \\d{4}\r\n\r\n\\*\\*\\* DISCONNECTED(\r\n)?");
    EXPECT_TRUE(std::regex_match(caller->link().received(), form)) << caller->link().received();
    EXPECT_TRUE(bbs.tnc_wait(1, "D\r", 20000));
}

}  // namespace
}  // namespace sola::e2e
