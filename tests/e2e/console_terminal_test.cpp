// The server on a real terminal: tmux gives it an 80 x 25 UTF-8 terminal,
// capture-pane reads back what a sysop would see, and stty tells whether
// the terminal got its mode back after the server ended.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "support/process.h"
#include "support/tmux_pane.h"

namespace sola::e2e {
namespace {

bool has(const std::string& s, const std::string& what) {
    return s.find(what) != std::string::npos;
}

std::string clock_of(const std::string& screen) {
    std::smatch m;
    static const std::regex time(R"((\d\d:\d\d:\d\d) +Task\[0\] Console)");
    return std::regex_search(screen, m, time) ? m[1].str() : "";
}

// run.sh notes the terminal's mode, runs sola in it (its pid in sola.pid)
// and notes the exit code and the mode afterwards.
void start_on_terminal(const TempDir& dir, TmuxPane& tmux) {
    dir.write("run.sh",
              "stty -g > before\n"
              "sh -c 'echo $$ > sola.pid; exec \"$0\"' " +
                  sh_quoted(program_path("sola")) +
                  "\n"
                  "echo $? > rc\n"
                  "stty -g > after\n");
    ASSERT_EQ(tmux.size(), "80x25");
    tmux.line("cd " + sh_quoted(dir.path()) + " && sh run.sh");
}

bool wait_for_end(const TempDir& dir) { return dir.wait_for_line("after", 10000); }

TEST(ConsoleTerminal, StatusScreenLiveAndTerminalGivenBack) {
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    dir.write("CONFIG.BBS", "; a fresh installation\r\nNAME Test BBS\r\n");
    {  // the first start only creates USER.DAT and ends
        Process first(headless_server(dir.path()));
        ASSERT_TRUE(first.wait(10000).has_value());
        ASSERT_TRUE(dir.exists("USER.DAT"));
    }
    TmuxPane tmux(dir);
    start_on_terminal(dir, tmux);

    const std::string first = tmux.wait_for([](const std::string& s) {
        return has(s, "Use BBS") && has(s, "Task[4] System") && !clock_of(s).empty();
    });
    SCOPED_TRACE(first);
    EXPECT_TRUE(has(first, "┌──────"));
    EXPECT_TRUE(has(first, "┐"));
    EXPECT_TRUE(has(first, "└──────"));
    EXPECT_TRUE(has(first, "┘"));
    EXPECT_TRUE(has(first, "│ ＳＯＬＡ Ver 1.98h"));
    EXPECT_TRUE(has(first, "Ｍｕｌｔｉ　Ｔａｓｋ／Ｐｏｒｔ／Ｂｏａｒｄ　ＢＢＳ│"));
    for (const char* task :
         {"Task[0] Console", "Task[1] ", "Task[2] ", "Task[3] ", "Task[4] System"})
        EXPECT_TRUE(has(first, task)) << task;
    EXPECT_TRUE(has(first, "Use BBS"));
    EXPECT_TRUE(has(first, "Disk Free"));

    const std::string t1 = clock_of(first);
    const std::string later = tmux.wait_for(
        [&](const std::string& s) { return !clock_of(s).empty() && clock_of(s) != t1; });
    EXPECT_NE(clock_of(later), t1) << "the clock did not advance";

    const pid_t pid = std::stoi(dir.read("sola.pid"));
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_TRUE(wait_for_end(dir)) << "sola did not end on SIGTERM";
    EXPECT_EQ(dir.read("rc"), "0\n");
    EXPECT_EQ(dir.read("after"), dir.read("before")) << "terminal mode changed";
    const std::string end = tmux.wait_for("EXist SOLA....");
    EXPECT_TRUE(has(end, "EXist SOLA....")) << end;
}

// A file error ends the server with std::exit while the screen is up: the
// terminal must come back, with the error line readable on it.
TEST(ConsoleTerminal, FileErrorEndGivesTheTerminalBackWithItsLine) {
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    dir.write("CONFIG.BBS", "MSG blocker/\r\n");
    dir.write("blocker", "a file where the message directories should go\n");
    TmuxPane tmux(dir);
    start_on_terminal(dir, tmux);
    ASSERT_TRUE(wait_for_end(dir)) << tmux.screen();
    EXPECT_EQ(dir.read("rc"), "1\n");
    EXPECT_EQ(dir.read("after"), dir.read("before")) << "terminal mode changed";
    const std::string end = tmux.wait_for("entering message directory");
    EXPECT_TRUE(has(end, "entering message directory blocker/MSG0")) << end;
}

}  // namespace
}  // namespace sola::e2e
