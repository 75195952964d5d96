// When a forwarding run is started: FTIME matched once in its minute on a
// clock that runs fast (the test re-runs itself under libfaketime), the
// conditions of a request, and the console's port box.
#include "server/forwarding/forward_out.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "common/console.h"
#include "common/dates.h"
#include "common/soladef.h"
#include "platform/console/screen_model.h"
#include "server/forwarding/fwd_port_dialog.h"
#include "tests/support/faketime.h"

namespace sola {
namespace {

// Run by FtimeStartsOnceInItsMinute in a child on the fake clock: checks
// the schedule every fake 15 s from 10:29 to 10:41 and prints the minutes in
// which a run was requested. The clock starts well before 10:29, so a slow
// start of the child costs no minute of the window.
TEST(FwdTime, DISABLED_PrintStarts) {
    INITSOLADEF();
    TNCCONNECTED[1] = true;
    FWDEND[1] = true;
    FTIME[1] = std::getenv("SOLA_FTIME");
    std::string starts;
    for (;;) {
        const std::string now = NOWSTR();
        if (now >= "1041") break;
        if (now < "1029") {
            std::this_thread::sleep_for(std::chrono::seconds(15));
            continue;
        }
        FWDTIMECHECK(1);
        if (FWDSTART[1]) {
            starts += now + ",";
            EXPECT_EQ(CONYESNO[1], 2);
            FWDSTART[1] = false;  // the run is over at once
        }
        std::this_thread::sleep_for(std::chrono::seconds(15));  // fake seconds
    }
    std::printf("STARTS=%s\n", starts.c_str());
}

TEST(FwdTime, FtimeStartsOnceInItsMinute) {
    if (testing_support::libfaketime().empty()) GTEST_SKIP() << "libfaketime missing";
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    const struct {
        const char* ftime;
        const char* starts;
    } cases[] = {
        {"30", "1030,"},
        {"0", "1030,1040,"},  // every ten minutes
        {"1031", "1031,"},
        {"5", "1035,"},
        {"", ""},  // only the console starts runs
    };
    // All children at once; at 120 times the real rate a stall of half a
    // second is still shorter than the 15 s between two checks.
    std::vector<std::FILE*> children;
    for (const auto& c : cases) {
        std::string cmd = std::string("env SOLA_FTIME='") + c.ftime + "'";
        for (const std::string& e : testing_support::faketime_env("@2026-12-20 10:20:00 x120"))
            cmd += " '" + e + "'";
        cmd += std::string(" '") + self +
               "' --gtest_also_run_disabled_tests --gtest_filter=FwdTime.DISABLED_PrintStarts "
               "2>&1";
        children.push_back(::popen(cmd.c_str(), "r"));
        ASSERT_NE(children.back(), nullptr);
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(cases[i].ftime);
        std::string out;
        char buf[512];
        while (std::fgets(buf, sizeof buf, children[i])) out += buf;
        ::pclose(children[i]);
        EXPECT_NE(out.find(std::string("STARTS=") + cases[i].starts + "\n"), std::string::npos)
            << out;
    }
}

struct PortState {
    bool tnc = true, caller = false, end = true, running = false;
};

void set_port(int p, const PortState& s) {
    TNCCONNECTED[p] = s.tnc;
    CONN[p] = s.caller;
    FWDEND[p] = s.end;
    FWDSTART[p] = s.running;
    CONYESNO[p] = 0;
}

TEST(FwdStart, Request) {
    const struct {
        const char* name;
        PortState port;
        bool starts;
    } cases[] = {
        {"idle port", {}, true},
        {"no TNC", {.tnc = false}, false},
        {"a caller is logged in", {.caller = true}, false},
        {"already started once in this minute", {.end = false}, false},
        {"a run is on", {.running = true}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        INITSOLADEF();
        set_port(2, c.port);
        FWDSTARTREQ(2);
        EXPECT_EQ(FWDSTART[2], c.starts || c.port.running);
        EXPECT_EQ(CONYESNO[2], c.starts ? 2 : 0);
        EXPECT_EQ(FWDEND[2], c.port.end && !c.starts);
    }
}

// Without a forwarding time nothing but the console starts the port's
// runs: each start must be taken again once the last run is over.
TEST(FwdStart, APortWithoutATimeStartsAgainAfterItsRun) {
    INITSOLADEF();
    set_port(2, {});
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        FWDSTARTREQ(2);
        ASSERT_TRUE(FWDSTART[2]);
        FWDSTART[2] = false;  // the run is over
        FWDTIMECHECK(2);      // the idle turn after it
    }
}

TEST(FwdStart, ConsoleBox) {
    const struct {
        const char* keys;
        bool started[4];
    } cases[] = {
        {"1\r", {false, true, false, false}},
        {"0\r", {false, true, false, true}},        // port 2 has a caller
        {"7\r\r3\r", {false, false, false, true}},  // asked again until 0 to 3
        {"3xyz\r", {false, false, false, true}},    // the rest of the line is dropped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        INITSOLADEF();
        CONSOLEINIT(ConsoleMode::Memory);
        SHOWBANK(0);
        CLRSCR();
        for (int p = 1; p <= 3; ++p) set_port(p, {.caller = p == 2});
        GOTOXY(1, 11);
        WRITE("under the box");
        GOTOXY(30, 5);
        const std::string before = console_model().row_bytes(0, 11);
        console_feed_keys(c.keys);
        FWDPORTDIALOG();
        for (int p = 1; p <= 3; ++p) EXPECT_EQ(FWDSTART[p], c.started[p]) << p;
        EXPECT_EQ(console_model().row_bytes(0, 11), before);
        EXPECT_EQ(WHEREX(), 30);
        EXPECT_EQ(WHEREY(), 5);
    }
}

}  // namespace
}  // namespace sola
