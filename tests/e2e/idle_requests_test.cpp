// What an idle server is asked to do must be done at once, not at its next
// wake-up of its own: the sysop's keys that hand another task work, and a
// forwarding time whose minute comes while nothing else happens. Run at the
// real rate (a faster clock makes the idle minute short enough to hide a
// request that waits for it), from a fixed time of day well before or just
// before a minute boundary.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "support/bbs_fixture.h"

namespace sola::e2e {
namespace {

// Well inside a minute: a request that waits for the server's next minute
// waits most of a minute.
constexpr const char* EARLY_IN_A_MINUTE = "2027-06-30 06:47:02";
// Time for the last turns after the start to pass, so that the server sleeps.
constexpr auto SETTLE = std::chrono::milliseconds(1500);
// Far more than the command takes, far less than the rest of the minute.
constexpr int PROMPT_MS = 10000;

// Started, and left alone until it sleeps.
void start_idle(BbsFixture& bbs) {
    bbs.start();
    std::this_thread::sleep_for(SETTLE);
}

struct KeyRequest {
    const char* name;
    const char* keys;
};

class IdleServerKeys : public ::testing::TestWithParam<KeyRequest> {};

// Both requests have the idle port's TNC refuse callers first.
TEST_P(IdleServerKeys, ReachThePortAtOnce) {
    BbsFixture bbs({.date = EARLY_IN_A_MINUTE});
    start_idle(bbs);
    bbs.server().write_stdin(GetParam().keys);
    EXPECT_TRUE(bbs.tnc_wait(1, "CONOK OFF\r", PROMPT_MS)) << bbs.tnc_received(1);
}

INSTANTIATE_TEST_SUITE_P(ConsoleKeys, IdleServerKeys,
                         ::testing::Values(KeyRequest{"ForwardingStart",
                                                      "\x06"
                                                      "1\r"},
                                           KeyRequest{"OrderlyShutdown", "\x18"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(IdleServerRequests, OrderlyShutdownEndsAtOnce) {
    BbsFixture bbs({.date = EARLY_IN_A_MINUTE});
    start_idle(bbs);
    bbs.server().write_stdin("\x18");
    EXPECT_EQ(bbs.server().wait(PROMPT_MS), 0) << bbs.server().out();
}

// A four-digit forwarding time matches one minute a day: a check that
// misses that minute loses the day's run.
TEST(IdleServerRequests, ForwardingTimeStartsTheRunInItsMinute) {
    BbsFixture bbs({.date = "2027-06-30 06:47:50", .config = {"FTIME1 0648"}});
    bbs.start();
    // The run begins by having the TNC refuse callers; 06:49 is a minute on.
    EXPECT_TRUE(bbs.tnc_wait(1, "CONOK OFF\r", 40000)) << bbs.tnc_received(1);
}

}  // namespace
}  // namespace sola::e2e
