// What the server sends to a TNC: commands by kind of TNC, the pending
// CONOK request, the escape to command mode and the switch to transparent
// mode, and the command files with their reset words.
#include "server/tnc/tnc_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/soladef.h"
#include "common/texts.h"
#include "platform/console/screen_model.h"
#include "server/tnc/line_protocol.h"
#include "server/tnc/tnc_command_file.h"
#include "tnc/port_harness.h"

namespace sola {
namespace {

using testing::PortHarness;

TEST(TncCommand, CtrlCFirstExceptOnKind4AndNothingOnADirectLine) {
    const struct {
        int kind;
        const char* sent;
    } cases[] = {{1,
                  "\x03"
                  "CONOK ON\r"},
                 {2,
                  "\x03"
                  "CONOK ON\r"},
                 {4, "CONOK ON\r"},
                 {255, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        PortHarness h;
        KINDOFTNC[1] = static_cast<std::uint8_t>(c.kind);
        h.run([] { TNCCOMMAND("CONOK ON"); });
        EXPECT_EQ(h.sent, c.sent);
    }
}

TEST(TncCommand, WhatTheTncSaidBeforeIsReadFirst) {
    PortHarness h;
    h.tnc().inject("CONOK was OFF\r\ncmd:");
    h.run([] { TNCCOMMAND("D"); });
    EXPECT_EQ(h.sent,
              "\x03"
              "D\r");
    EXPECT_EQ(h.tnc().waiting(), 0u);
}

// A station may connect at any moment of a command: its report is kept for
// the port task, and once the TNC has gone to converse mode for it the
// command is typed again after a Ctrl-C, so that it reaches the TNC and
// not the caller.
TEST(TncCommand, AConnectReportOnTheWayIsKeptAndTheCommandRetyped) {
    const struct {
        const char* name;
        const char* trigger;  // what the server has sent when the TNC reports
        const char* sent;
    } cases[] = {
        {"before the command", "\x03",
         "\x03\x03"
         "CONOK ON\r"},
        {"while it is typed",
         "\x03"
         "CON",
         "\x03"
         "CON\x03"
         "CONOK ON\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PortHarness h;
        h.reply(c.trigger, "cmd:\r\n*** CONNECTED to QA1ABC\r\n");
        h.run([] { TNCCOMMAND("CONOK ON"); });
        EXPECT_EQ(h.sent, c.sent);
        CN = 1;
        EXPECT_EQ(TAKEKEPTCONNECT(), "*** CONNECTED to QA1ABC");
        EXPECT_EQ(LINEBUF[1].str(), "");
    }
    // The carrier rises first and the report is still on its way: the same,
    // without a report to keep.
    {
        PortHarness h;
        h.on_sent(
            "\x03"
            "CON",
            [&h] { h.tnc().set_dcd(true); });
        h.run([] { TNCCOMMAND("CONOK ON"); });
        EXPECT_TRUE(
            h.sent.ends_with("\x03"
                             "CONOK ON\r"))
            << h.sent;
        EXPECT_EQ(std::count(h.sent.begin(), h.sent.end(), '\x03'), 2) << h.sent;
    }
    // Other lines are answers nobody waits for.
    PortHarness h;
    h.tnc().inject("CONOK was OFF\r\n*** connect request: QA1ABC\r\ncmd:");
    h.reply("\x03", "cmd:\r\n*** CONNEC");
    h.run([] { TNCCOMMAND("D"); });
    CN = 1;
    EXPECT_EQ(TAKEKEPTCONNECT(), "");
    EXPECT_EQ(LINEBUF[1].str(), "*** CONNEC") << "a report cut short waits for the rest";
}

TEST(ConokSet, SendsThePendingRequestAndClearsIt) {
    const struct {
        std::uint8_t request;
        const char* sent;
    } cases[] = {{0, ""},
                 {1,
                  "\x03"
                  "CONOK ON\r"},
                 {2,
                  "\x03"
                  "CONOK OFF\r"},
                 {3, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.request});
        PortHarness h;
        CONYESNO[1] = c.request;
        h.run([] { CONOKSET(); });
        EXPECT_EQ(h.sent, c.sent);
        EXPECT_EQ(CONYESNO[1], 0);
    }
}

// The console's shutdown key may queue "CONOK OFF" while "CONOK ON" is
// still going out; that request must survive for the next turn.
TEST(ConokSet, ARequestMadeWhileSendingStaysPending) {
    PortHarness h;
    CONYESNO[1] = 1;
    h.on_sent("\x03", [] { CONYESNO[1] = 2; });
    h.run([] { CONOKSET(); });
    EXPECT_EQ(h.sent,
              "\x03"
              "CONOK ON\r");
    EXPECT_EQ(CONYESNO[1], 2);
}

TEST(CommandMode, EscapeIsRepeatedUntilTheTncAnswers) {
    PortHarness h;
    h.tnc().set_dcd(true);
    h.on_sent("\x03\x03\x03", [] {});  // the first escape goes unanswered
    h.reply("\x03\x03\x03", "\r\ncmd:");
    h.run([] { COMMANDMODE(); });
    EXPECT_EQ(h.sent, "\x03\x03\x03\x03\x03\x03");
    EXPECT_TRUE(TNCMODE[1]);
}

TEST(CommandMode, WithoutALinkNothingIsSent) {
    const struct {
        int kind;
        bool mode_after;
    } cases[] = {{1, true}, {255, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        PortHarness h;
        KINDOFTNC[1] = static_cast<std::uint8_t>(c.kind);
        h.tnc().set_dcd(c.kind == 255);
        h.run([] { COMMANDMODE(); });
        EXPECT_EQ(h.sent, "");
        EXPECT_EQ(TNCMODE[1], c.mode_after);
    }
}

// The link ended after "T" went out: in command mode the TNC answers the
// Ctrl-C at once; a TNC that says nothing is still transparent and gets
// the escape.
TEST(CommandMode, AfterTheLinkEndedATransparentTncIsTold) {
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers);
        PortHarness h;
        TNCMODE[1] = false;
        TRANSSENT[1] = true;
        h.tnc().inject("\r\n*** DISCONNECTED\r\ncmd:");  // no answer to the probe
        if (answers) h.reply("\x03", "cmd:");
        h.reply("\x03\x03\x03\x03", "\r\ncmd:");
        h.run([] { COMMANDMODE(); });
        EXPECT_EQ(h.sent, answers ? "\x03" : "\x03\x03\x03\x03");
        EXPECT_TRUE(TNCMODE[1]);
        EXPECT_FALSE(TRANSSENT[1]);
    }
}

TEST(TransMode, WhatTheTncSaysUpToItsPromptIsReadThenTIsSent) {
    // Stations that call while the link is taken are reported before the
    // prompt, each with a ':' of its own.
    for (const char* said :
         {"\r\ncmd:", "\r\n*** connect request: QB1BBS-1\r\ncmd:",
          "\r\n*** connect request: QB1BBS-1\r\n*** connect request: QF1BBS-1\r\ncmd:"}) {
        SCOPED_TRACE(said);
        PortHarness h;
        TNCMODE[1] = true;
        h.tnc().set_dcd(true);
        h.reply("\x03", said);
        h.run([] { TRANSMODE(); });
        EXPECT_EQ(h.sent, "\x03T\r");
        EXPECT_FALSE(TNCMODE[1]);
        EXPECT_EQ(h.tnc().waiting(), 0u);
    }
}

// A partner that answers at once (a BBS over TCP) has its first lines
// shown before the prompt, in converse mode: the session reads them after
// "T", without the TNC's reports, and before what comes later.
TEST(TransMode, ThePartnersFirstLinesAreReadAfterT) {
    PortHarness h;
    TNCMODE[1] = true;
    CONN[1] = true;
    h.tnc().set_dcd(true);
    h.reply("\x03",
            "[FBB-7.0.11-AB1FHMRX$]\r\n\r\n*** connect request: QF1BBS-1\r\n(1) QB1FBB BBS>\r\n"
            "cmd:");
    h.reply("T\r", "F>\r");
    std::vector<std::string> lines;
    h.run([&] {
        TRANSMODE();
        for (int i = 0; i < 3; ++i) {
            std::string line;
            READLINE(line);
            lines.push_back(line);
        }
    });
    EXPECT_EQ(h.sent, "\x03T\r");
    EXPECT_EQ(lines, (std::vector<std::string>{"[FBB-7.0.11-AB1FHMRX$]", "(1) QB1FBB BBS>", "F>"}));
    EXPECT_EQ(HELDINPUT[1], "");
}

// The held lines belong to that link: once it is gone, the next caller
// does not read them.
TEST(TransMode, HeldLinesGoWithTheLink) {
    PortHarness h;
    TNCMODE[1] = true;
    h.tnc().set_dcd(true);
    h.reply("\x03", "Welcome\r\ncmd:");
    h.run([] {
        TRANSMODE();
        RELEASELINK();
    });
    EXPECT_EQ(HELDINPUT[1], "");
    EXPECT_FALSE(RSLOC());
}

// For a caller, who says nothing before the greeting, what the TNC said
// before it took "T" is dropped, also when it comes late, until the TNC has
// been quiet for a while; lines held from before its prompt go with it.
TEST(TransMode, TheTncsTalkBeforeTIsDropped) {
    PortHarness h;
    TNCMODE[1] = true;
    h.tnc().set_dcd(true);
    HELDINPUT[1] = "cmd:\r";
    h.tnc().inject("\r\n*** connect request: QB1BBS-1\r\n");
    long said_at = -1;
    h.run([] { DROPTNCTALK(); },
          [&] {
              if (said_at < 0 && h.tnc().waiting() == 0) said_at = h.cycles;
              if (said_at >= 0 && h.cycles == said_at + 5) h.tnc().inject("cmd:");
              return false;
          });
    EXPECT_EQ(h.tnc().waiting(), 0u);
    EXPECT_EQ(HELDINPUT[1], "");
    EXPECT_EQ(h.sent, "");
    CN = 1;
    EXPECT_EQ(TAKEKEPTCONNECT(), "");
    EXPECT_EQ(LINEBUF[1].str(), "");
}

// "T" only while the caller is still there: a TNC that took it after the
// link's end would be transparent without a link.
TEST(TransMode, NoTOnceTheCallerHasGone) {
    PortHarness h;
    TNCMODE[1] = true;
    h.reply("\x03", "\r\n*** DISCONNECTED\r\ncmd:");
    h.run([] { TRANSMODE(); });
    EXPECT_EQ(h.sent, "\x03");
    EXPECT_TRUE(TNCMODE[1]);
    EXPECT_EQ(h.tnc().waiting(), 0u);
}

TEST(TncCheck, TheConsoleAsksAboutAPortsTnc) {
    const struct {
        const char* text;
        std::string shown;
    } cases[] = {
        {"2", TEXT(T::TNC_MISSING)},
        {"1", ""},
        {"5", "*** What?"},
        {"", "*** What?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        PortHarness h;  // port 1 has a TNC, port 2 none
        CN = 0;
        CRTF = 0;
        SHOWBANK(0);
        CLRSCR();
        TNCCHECK(c.text);
        const std::string row = console_model().row_bytes(0, 1);
        EXPECT_EQ(row.substr(0, row.find_last_not_of(' ') + 1), c.shown);
    }
}

class TncFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // Short: PATH_TNC holds 38 bytes.
        dir_ = "/tmp/sola_tnc_" + std::to_string(::getpid());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Sends name from a directory holding exactly files, as TNC kind.
    std::string send(const std::map<std::string, std::string>& files, const char* name, int kind,
                     PortHarness& h) {
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            std::filesystem::remove(entry.path());
        for (const auto& [file, text] : files) {
            std::FILE* f = std::fopen((dir_ / file).c_str(), "wb");
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        PATH_TNC = dir_.string() + "/";
        KINDOFTNC[1] = static_cast<std::uint8_t>(kind);
        h.run([name] { SENDTNCFILE(name); });
        return h.sent;
    }

    std::filesystem::path dir_;
};

TEST_F(TncFile, LinesAreSentAsWrittenExceptTheResetWords) {
    PortHarness h;
    h.reply("restart\r", "TNC-2\r\n");  // the TNC signs on after a reset
    h.reply("\x03RESTART\r", "TNC-2\r\n");
    const std::string sent = send(
        {{"PORT1.tnc", "MYCALL QA9BBS\r\nrestart\r\n RESTART\r\n\r\nRESET\r\n"}}, "PORT1", 1, h);
    EXPECT_EQ(sent,
              "\x03MYCALL QA9BBS\r"
              "\x03restart\r"
              "\x03 RESTART\r"
              "\x03\r"
              "\x03RESTART\r");
}

TEST_F(TncFile, Kind4GetsResetAndNoCtrlC) {
    PortHarness h;
    h.reply("RESET\r", "cmd:");
    h.reply("reset\r", "cmd:");
    EXPECT_EQ(send({{"PORT1.tnc", "restart\nreset\nCONOK ON\n"}}, "PORT1", 4, h),
              "RESET\rreset\rCONOK ON\r");
}

TEST_F(TncFile, FallsBackToStartFile) {
    const std::string long_line(300, 'b');
    const struct {
        const char* name;
        std::map<std::string, std::string> files;
        const char* send;
        std::string sent;
    } cases[] = {
        {"the named file",
         {{"PORT2.tnc", "A\n"}, {"start.tnc", "S\n"}},
         "PORT2",
         "\x03"
         "A\r"},
        {"found without regard to case",
         {{"port2.TNC", "A\n"}},
         "PORT2",
         "\x03"
         "A\r"},
        {"start.tnc when it is missing", {{"start.tnc", "S\n"}}, "PORT2", "\x03S\r"},
        {"nothing when both are missing", {}, "END", ""},
        {"a line is cut to 255 bytes",
         {{"END.tnc", long_line}},
         "END",
         "\x03" + long_line.substr(0, 255) + "\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PortHarness h;
        EXPECT_EQ(send(c.files, c.send, 1, h), c.sent);
    }
}

}  // namespace
}  // namespace sola
