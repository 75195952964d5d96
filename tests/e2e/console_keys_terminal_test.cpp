// The sysop's keys on a real terminal: the server under tmux (80 x 25,
// UTF-8) with tncsim's TNC on port 1 and a caller at its caller port. The
// status screen, following port 1 while a caller logs in, back to the
// status screen, the sysop's own session, and the callsign box, which must
// leave the screen as it found it. With SOLA_E2E_SCREENS set in the
// environment the captures are printed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "support/bbs_fixture.h"
#include "support/tmux_pane.h"

namespace sola::e2e {
namespace {

bool has(const std::string& s, const std::string& what) {
    return s.find(what) != std::string::npos;
}

// Row y (from 1) of a capture.
std::string screen_row(const std::string& screen, int y) {
    std::size_t start = 0;
    for (int row = 1; row < y && start != std::string::npos; ++row) {
        start = screen.find('\n', start);
        if (start != std::string::npos) ++start;
    }
    if (start == std::string::npos) return "";
    return screen.substr(start, screen.find('\n', start) - start);
}

void show(const char* what, const std::string& screen) {
    if (std::getenv("SOLA_E2E_SCREENS") != nullptr)
        std::cout << "---- " << what << "\n" << screen << "----\n";
}

// Rows 10 to 14, where the callsign box goes, with the task arrow blanked
// (it moves on every turn).
std::string box_rows(const std::string& screen) {
    std::string rows;
    for (int y = 10; y <= 14; ++y) {
        std::string row = screen_row(screen, y);
        for (std::size_t at; (at = row.find("->")) != std::string::npos;) row.replace(at, 2, "  ");
        rows += row + "\n";
    }
    return rows;
}

bool status_screen(const std::string& s) {
    return has(s, "Task[4] System") && has(s, "Use BBS") && has(s, "Disk Free");
}

TEST(ConsoleKeysTerminal, WatchSessionAndCallsignBox) {
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
    BbsFixture bbs;
    bbs.prepare();
    TmuxPane tmux(bbs.dir());
    ASSERT_EQ(tmux.size(), "80x25");
    tmux.line("cd " + sh_quoted(bbs.dir().path()) + " && " + sh_quoted(program_path("sola")));
    ASSERT_TRUE(bbs.tnc_wait(1, "CONOK ON\r", 20000)) << tmux.screen();

    const std::string status =
        tmux.wait_for([](const std::string& s) { return status_screen(s) && has(s, "待機中"); });
    show("status screen", status);
    ASSERT_TRUE(status_screen(status)) << status;

    // Ctrl-B: the session bank, which shows port 1's traffic once a caller
    // logs in there.
    tmux.key("C-b");
    const std::string watching =
        tmux.wait_for([](const std::string& s) { return !has(s, "Task[4] System"); });
    EXPECT_FALSE(has(watching, "Task[4] System")) << watching;
    auto caller = bbs.call("QA1ABC", 1);
    ASSERT_TRUE(caller->wait_for(" >\r\n")) << caller->link().received();
    const std::string session = tmux.wait_for([](const std::string& s) {
        return has(s, "QA1ABC {Task-1/B}") && has(s, "H,I,J,K,L,N,R,S >");
    });
    show("Ctrl-B, then QA1ABC logs in on port 1", session);
    EXPECT_TRUE(has(session, "*** CONNECTED to QA1ABC")) << session;
    EXPECT_TRUE(has(session, "Wellcome to QA9BBS Port{1}")) << session;
    EXPECT_TRUE(has(session, "QA1ABC {Task-1/B}")) << session;

    // Ctrl-A: the status screen again, with the caller on port 1's row.
    tmux.key("C-a");
    const std::string back = tmux.wait_for(
        [](const std::string& s) { return status_screen(s) && has(s, "使用中: QA1ABC"); });
    show("Ctrl-A", back);
    EXPECT_TRUE(has(back, "使用中: QA1ABC")) << back;
    caller->send_line("B");
    ASSERT_TRUE(caller->wait_for("*** DISCONNECTED", 20000));

    // Ctrl-E: the sysop's session as the BBS itself, with F in the prompt,
    // once port 1's logout is through (its beacon is the last step).
    ASSERT_TRUE(bbs.tnc_wait(1, " SOLA> Mail For:\x16\r none\r", 20000));
    tmux.key("C-e");
    const std::string sysop =
        tmux.wait_for([](const std::string& s) { return has(s, "B,C,F,H,I,J,K,L,N,R,S >"); });
    show("Ctrl-E", sysop);
    EXPECT_TRUE(has(sysop, "Wellcome to QA9BBS Port{0}")) << sysop;
    EXPECT_TRUE(has(sysop, "ただ今 1 局が使用中です")) << sysop;
    EXPECT_TRUE(has(sysop, "QA9BBS {Task-0/B}")) << sysop;
    tmux.line("B");
    const std::string before =
        tmux.wait_for([](const std::string& s) { return status_screen(s) && has(s, "待機中"); });
    ASSERT_TRUE(status_screen(before)) << before;

    // Ctrl-U: the box over the status screen; an implausible callsign keeps
    // it open, SYSOP closes it and the screen is as it was.
    tmux.key("C-u");
    const std::string box =
        tmux.wait_for([](const std::string& s) { return has(s, "Conslole > Sysop"); });
    show("Ctrl-U", box);
    EXPECT_TRUE(has(screen_row(box, 10), "┌")) << box;
    EXPECT_TRUE(has(screen_row(box, 11), "│   Conslole > Sysop")) << box;
    EXPECT_TRUE(has(screen_row(box, 12), "└")) << box;
    tmux.line("QA1");
    tmux.type("SYS");
    const std::string again =
        tmux.wait_for([](const std::string& s) { return has(s, "Conslole > SYSop"); });
    show("QA1 refused, SYS typed", again);
    EXPECT_TRUE(has(again, "Conslole > SYSop")) << again;
    tmux.line("OP");
    const std::string after =
        tmux.wait_for([](const std::string& s) { return !has(s, "Conslole"); });
    show("SYSOP", after);
    EXPECT_FALSE(has(after, "Conslole")) << after;
    EXPECT_EQ(box_rows(after), box_rows(before));

    tmux.key("C-z");
    const std::string end =
        tmux.wait_for([](const std::string& s) { return has(s, "EXist SOLA...."); });
    EXPECT_TRUE(has(end, "EXist SOLA....")) << end;
}

}  // namespace
}  // namespace sola::e2e
