// The daily housekeeping: which deletion lines count, the cutoff dates on a
// fixed calendar day (the test re-runs itself under faketime), the purge of
// FWD.BID and what an interrupted purge leaves, and a whole expiry run under
// the real scheduler while a session comes and goes.
#include "server/forwarding/expiry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/console.h"
#include "common/dates.h"
#include "common/stamps.h"
#include "common/texts.h"
#include "messages/installation.h"
#include "platform/console/screen_model.h"
#include "platform/io_wait.h"
#include "server/core/scheduler.h"
#include "server/messages/bid_store.h"
#include "server/messages/message_file.h"
#include "server/messages/message_index.h"
#include "server/session/housekeeping.h"
#include "tests/support/faketime.h"

namespace sola {
namespace {

using testing::rawrecord;

// Runs in the installation directory, where CONFIG.BBS is looked for.
class Expiry : public testing::Installation {
  protected:
    void SetUp() override {
        Installation::SetUp();
        char buf[4096];
        ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
        home_ = buf;
        ASSERT_EQ(::chdir(dir_.c_str()), 0);
    }
    void TearDown() override {
        DROPTASKS();
        ASSERT_EQ(::chdir(home_.c_str()), 0);
        Installation::TearDown();
    }
    std::string home_;
};

TEST_F(Expiry, DeletionLines) {
    const std::string today = TODAYSTR();
    const struct {
        const char* name;
        const char* config;  // nullptr: no CONFIG.BBS
        const char* boards;
        std::string b, d, e, at;
    } cases[] = {
        {"no CONFIG.BBS", nullptr, "", "", "", "", DATEBACK(today, 30)},
        {"no deletion lines", "CALL QB1SOL\r\n", "", "", "", "", DATEBACK(today, 30)},
        {"board and identifier lines", "bdel 30\r\nBIDDEL\t7\r\nEDEL  10 \r\n", "BE",
         DATEBACK(today, 30), "", DATEBACK(today, 10), DATEBACK(today, 7)},
        {"BIDDEL before board D is no D line", "BIDDEL 5\nDDEL 3\n", "D", "", DATEBACK(today, 3),
         "", DATEBACK(today, 5)},
        {"key needs a blank", "BDEL30\r\nBIDDEL5\r\n", "", "", "", "", DATEBACK(today, 30)},
        {"days not a number keep the board", "BDEL abc\r\nBIDDEL x\r\n", "B", "", "", "",
         DATEBACK(today, 30)},
        {"first line of a board counts", "BDEL 2\r\nBDEL 40\r\n", "B", DATEBACK(today, 2), "", "",
         DATEBACK(today, 30)},
        {"a period before 1990 keeps everything", "BDEL 99999\r\n", "B", "900101", "", "",
         DATEBACK(today, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path("CONFIG.BBS"));
        if (c.config) put("CONFIG.BBS", c.config);
        EXPECT_EQ(DELBOARDS(), c.boards);
        EXPECT_EQ(CUTOFFDATE('B'), c.b);
        EXPECT_EQ(CUTOFFDATE('D'), c.d);
        EXPECT_EQ(CUTOFFDATE('E'), c.e);
        EXPECT_EQ(CUTOFFDATE('@'), c.at);
        EXPECT_EQ(CUTOFFDATE('1'), "");  // not a board letter: only killed ones go
    }
}

// The child side of CutoffOnACalendarDay: prints the cutoff for one board.
TEST_F(Expiry, DISABLED_PrintCutoff) {
    ASSERT_EQ(::chdir(std::getenv("SOLA_CUTOFF_DIR")), 0);
    std::printf("CUTOFF=%s TODAY=%s\n", CUTOFFDATE(std::getenv("SOLA_CUTOFF_BOARD")[0]).c_str(),
                TODAYSTR().c_str());
}

TEST_F(Expiry, CutoffOnACalendarDay) {
    if (testing_support::libfaketime().empty()) GTEST_SKIP() << "libfaketime missing";
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    put("CONFIG.BBS", "BDEL 30\r\nCDEL 45\r\nBIDDEL 40\r\n");
    const struct {
        const char* day;
        char board;
        const char* cutoff;
    } cases[] = {
        {"2027-03-01", 'B', "270201"},                                 // one 30-day month borrowed
        {"2027-03-31", 'B', "270301"}, {"2027-03-10", 'C', "270125"},  // two months borrowed
        {"2027-01-15", 'B', "261215"},                                 // back into the old year
        {"2000-01-10", 'B', "991210"},                                 // 00 back to 99
        {"2027-03-01", '@', "270121"},
    };
    for (const auto& c : cases) {
        std::string cmd = "SOLA_CUTOFF_DIR='" + dir_ + "' SOLA_CUTOFF_BOARD=" + c.board;
        for (const std::string& e :
             testing_support::faketime_env(std::string("@") + c.day + " 12:00:00")) {
            const auto eq = e.find('=');
            cmd += " " + e.substr(0, eq + 1) + "'" + e.substr(eq + 1) + "'";
        }
        cmd += std::string(" '") + self +
               "' --gtest_also_run_disabled_tests --gtest_filter=Expiry.DISABLED_PrintCutoff 2>&1";
        std::FILE* p = ::popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
        EXPECT_NE(out.find(std::string("CUTOFF=") + c.cutoff + " "), std::string::npos)
            << c.day << ' ' << c.board << '\n'
            << out;
    }
}

TEST_F(Expiry, PurgeKeepsTheCutoffDayAndLaterInOrder) {
    put("FWD.BID", "261130 A1\r\n261201 A2\r\n991231 OLD\r\n261215 A3\r\n261101 A4\n261201 A5\r\n");
    put("OLD.BID", "left over");
    PURGEBIDS("261201");
    EXPECT_EQ(get("FWD.BID"), "261201 A2\r\n261215 A3\r\n261201 A5\r\n");
    EXPECT_FALSE(exists("OLD.BID"));
    EXPECT_FALSE(exists("FWD.BID.new"));
    EXPECT_FALSE(ISLOCKBIDFILE[0]);
    std::filesystem::remove(path("FWD.BID"));
    PURGEBIDS("261201");  // no FWD.BID: nothing happens
    EXPECT_FALSE(exists("FWD.BID"));
}

TEST_F(Expiry, InterruptedPurgeLeavesFwdBidWhole) {
    std::string before;
    for (int i = 0; i < 2000; ++i)
        before += (i % 2 ? "261201 " : "261101 ") + std::to_string(i) + "_QZ1BBS\r\n";
    const struct {
        const char* name;
        bool killed;  // the kernel ends the process in mid-write, else the write fails
    } cases[] = {{"killed while writing", true}, {"write refused", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put("FWD.BID", before);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const rlimit lim{4096, 4096};  // far below the kept half
            ::setrlimit(RLIMIT_FSIZE, &lim);
            if (!c.killed) ::signal(SIGXFSZ, SIG_IGN);
            PURGEBIDS("261201");
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (c.killed) {
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        } else {
            ASSERT_TRUE(WIFEXITED(status));
        }
        EXPECT_EQ(get("FWD.BID"), before);
        // The next purge mends what the interrupted one left.
        PURGEBIDS("261201");
        EXPECT_EQ(get("FWD.BID").size(), before.size() / 2 + 0u);
        EXPECT_FALSE(exists("OLD.BID"));
        EXPECT_FALSE(exists("FWD.BID.new"));
    }
}

// The console log: written only while no session is open and the session
// bank is shown; the deletion line in yellow.
TEST_F(Expiry, LogLinesOnAQuietConsole) {
    CONSOLEINIT(ConsoleMode::Memory);
    const std::string today = TODAYSTR();
    put("CONFIG.BBS", "BDEL 30\r\n");
    const auto rows = [] {
        std::vector<std::string> out;
        for (int y = 1; y <= platform::ScreenModel::ROWS; ++y) {
            std::string row = console_model().row_bytes(0, y);
            while (!row.empty() && row.back() == ' ') row.pop_back();
            if (!row.empty()) out.push_back(row);
        }
        return out;
    };
    for (const bool busy : {true, false}) {
        SCOPED_TRACE(busy ? "a caller on port 2" : "quiet");
        put("SOLA.DIR", rawrecord({.number = "13", .board = 'C', .rdate = "261219", .kill = true}));
        LOADINDEX();
        SHOWBANK(0);
        CLRSCR();
        TEXTBANKNUMBER = 0;
        CONN[2] = busy;
        EXPIRE();
        if (busy) {
            EXPECT_TRUE(rows().empty());
            continue;
        }
        const std::string cut = DATEBACK(today, 30), bidcut = DATEBACK(today, 30);
        const std::vector<std::string> want = {
            TEXT(T::EXPIRE_START),
            "Msg[B" + TEXT(T::EXPIRE_BOARD_OF) + cut + TEXT(T::EXPIRE_BOARD_BEFORE),
            "k: 13 C 261219 ALL@QB1SOL<QA1ABC subject 13",
            "FWD.BID(" + bidcut + TEXT(T::EXPIRE_BID_UPDATING),
            TEXT(T::EXPIRE_BID_DONE),
        };
        const auto got = rows();
        EXPECT_EQ(got, want);
        // The deletion line is the third row written, in yellow.
        EXPECT_EQ(console_model().cell(0, 1, 3).attr & platform::COLOUR_MASK, YELLOW);
        EXPECT_EQ(console_model().cell(0, 1, 4).attr & platform::COLOUR_MASK, WHITE);
    }
}

// Task 1 holds a session open for its first turns; it notes whether any
// message file went while the session was on.
int session_turns = 0;
bool deleted_during_session = false;
std::string watched_file;

void idle_task() {
    for (;;) {
        WAITING();
        NEXTTASK();
    }
}

void session_task() {
    USERS = 1;
    for (; session_turns < 50; ++session_turns) {
        if (!std::filesystem::exists(watched_file)) deleted_during_session = true;
        NEXTTASK();
    }
    USERS = 0;
    idle_task();
}

TEST_F(Expiry, RunUnderTheScheduler) {
    const std::string today = TODAYSTR(), old = DATEBACK(today, 60), edge = DATEBACK(today, 30);
    put("CONFIG.BBS", "BIDDEL 5\r\nBDEL 30\r\nCDEL abc\r\n");
    struct Msg {
        testing::RawRecord rec;
        bool goes;
    };
    const Msg msgs[] = {
        {{.number = "10", .board = 'B', .rdate = old}, true},
        {{.number = "11", .board = 'B', .rdate = edge}, false},  // the cutoff day stays
        {{.number = "12", .board = 'C', .rdate = old}, false},   // no usable period
        {{.number = "13", .board = 'C', .rdate = today, .kill = true}, true},
        {{.number = "14", .board = 'D', .rdate = old}, false},  // BIDDEL is no D line
        {{.number = "15", .board = '1', .rdate = old}, false},  // not a board letter
        {{.number = "16", .board = '1', .rdate = old, .kill = true}, true},
        {{.number = "3", .use = false}, false},
    };
    const auto withpath = [](testing::RawRecord r) {
        r.filepath = MSGDIRPATH(r.number) + r.number;
        return r;
    };
    std::string dir;
    for (const Msg& m : msgs) {
        const testing::RawRecord r = withpath(m.rec);
        put(std::string(SETMSGDIR[r.number.back() - '0'], 4) + "/" + r.number, "text");
        dir += rawrecord(r);
    }
    put("SOLA.DIR", dir);
    put("FWD.BID", DATEBACK(today, 10) + " A1\r\n" + today + " A2\r\n" + DATEBACK(today, 6) +
                       " A3\r\n" + DATEBACK(today, 5) + " A4\r\n");
    LOADINDEX();
    ASSERT_EQ(MINIMAMNUMBER, 10);

    watched_file = path("MSG0/10");
    session_turns = 0;
    deleted_during_session = false;
    TEXTBANKNUMBER = 1;  // the status bank is shown: no log lines
    LASTDATE = today;
    DELETEFLG = true;  // as Ctrl-K does
    CREATETASK(idle_task, 0);
    CREATETASK(session_task, 1);
    CREATETASK(idle_task, 2);
    CREATETASK(idle_task, 3);
    CREATETASK(HOUSEKEEPTASK, 4);
    for (int cycle = 0; DELETEFLG && cycle < 100000; ++cycle) SWITCHTASK();
    ASSERT_FALSE(DELETEFLG);
    // The lowest live number comes last, from a walk that yields too; an
    // idle dispatcher would sleep up to the next minute, so the walk is
    // waited for, not a number of cycles.
    MINIMAMNUMBER = -1;
    for (int cycle = 0; MINIMAMNUMBER == -1 && cycle < 100; ++cycle) SWITCHTASK();

    EXPECT_EQ(session_turns, 50);
    EXPECT_FALSE(deleted_during_session);
    const std::string disk = get("SOLA.DIR");
    for (std::size_t i = 0; i < std::size(msgs); ++i) {
        const auto& r = msgs[i].rec;
        SCOPED_TRACE(r.number);
        const bool file = exists(std::string(SETMSGDIR[r.number.back() - '0'], 4) + "/" + r.number);
        EXPECT_EQ(file, !msgs[i].goes);
        if (msgs[i].goes) {
            EXPECT_EQ(disk[i * 280 + 200], 1);  // KILLFLAG
            EXPECT_EQ(disk[i * 280 + 277], 0);  // DUSE: the slot is free
        } else {
            EXPECT_EQ(disk.substr(i * 280, 280), rawrecord(withpath(r)));
        }
        EXPECT_EQ(NUMBERINUSE(std::stoi(r.number)), r.use && !msgs[i].goes);
    }
    EXPECT_EQ(MINIMAMNUMBER, 11);
    EXPECT_EQ(get("FWD.BID"), today + " A2\r\n" + DATEBACK(today, 5) + " A4\r\n");
    EXPECT_FALSE(exists("OLD.BID"));

    // A new day starts the next run by itself. The clock is what would
    // have woken the idle dispatcher.
    LASTDATE = "000101";
    platform::interrupt_sleep();
    for (int cycle = 0; cycle < 2; ++cycle) SWITCHTASK();
    EXPECT_EQ(LASTDATE.view(), today);
    EXPECT_TRUE(DELETEFLG);
}

}  // namespace
}  // namespace sola
