// The scheduler under real fibers: the strict order, CN, the yielding wait,
// the wrap of the tick counter, the time-out rules and the stack guard.
#include "server/core/scheduler.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "common/soladef.h"
#include "platform/clock.h"
#include "platform/io_wait.h"

namespace sola {
namespace {

std::string trace;
int turns[5];
bool waiter_done = false;
std::int32_t waiter_ticks = 0;

void idle_task() {
    for (;;) {
        trace += static_cast<char>('0' + CN);
        ++turns[CN];
        WAITING();
        NEXTTASK();
    }
}

void half_second_waiter() {
    const std::int32_t start = GETTICK();
    WAITTENTHS(5);
    waiter_ticks = TICKSSINCE(start);
    waiter_done = true;
    idle_task();
}

class SchedulerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        INITSOLADEF();
        CALIBRATETICK();
        trace.clear();
        for (int& t : turns) t = 0;
        waiter_done = false;
    }
    void TearDown() override { DROPTASKS(); }
};

TEST_F(SchedulerTest, EachTaskRunsOnceInOrderBetweenTwoExitTests) {
    for (int n = 0; n < 5; ++n) CREATETASK(idle_task, n);
    for (int cycle = 0; cycle < 3; ++cycle) {
        SWITCHTASK();
        EXPECT_EQ(CN, 0);  // the dispatcher runs as task 0
        trace += 'M';
    }
    EXPECT_EQ(trace, "01234M01234M01234M");
}

TEST_F(SchedulerTest, HalfSecondWaitLetsTheOthersRun) {
    CREATETASK(idle_task, 0);
    CREATETASK(half_second_waiter, 1);
    for (int n = 2; n < 5; ++n) CREATETASK(idle_task, n);
    while (!waiter_done) SWITCHTASK();
    EXPECT_GE(waiter_ticks, 500);
    // The others run on meanwhile (the idle dispatcher then sleeps to the
    // end of the wait instead of spinning, so a few turns each).
    for (int n : {0, 2, 3, 4}) EXPECT_GE(turns[n], 2) << "task " << n;
}

// The idle sleep on a descriptor that never becomes readable: only a time
// asked for ends it (or the net of a minute the fixture leaves under it).
class IdleSleep : public SchedulerTest {
  protected:
    void SetUp() override {
        SchedulerTest::SetUp();
        ASSERT_EQ(::pipe(silent_), 0);
        platform::watch_fd(silent_[0]);
        platform::wake_at(this, platform::steady_ms() + 60000);
    }
    void TearDown() override {
        SchedulerTest::TearDown();
        platform::cancel_wake(this);
        platform::unwatch_fd(silent_[0]);
        ::close(silent_[0]);
        ::close(silent_[1]);
    }
    int silent_[2] = {-1, -1};
};

bool flag = false;
bool flag_seen = false;

void flag_watcher() {
    for (;;) {
        if (flag) flag_seen = true;
        WAITING();
        NEXTTASK();
    }
}

// Sets the flag in its first turn, a turn that only waited.
void flag_setter() {
    flag = true;
    idle_task();
}

TEST_F(IdleSleep, AChangeMadeInAWaitingTurnIsSeenBeforeTheDispatcherSleeps) {
    flag = flag_seen = false;
    CREATETASK(flag_watcher, 0);  // runs before the setter in each cycle
    CREATETASK(flag_setter, 1);
    for (int n = 2; n < 5; ++n) CREATETASK(idle_task, n);
    const std::uint64_t slept = IDLEWAKEUPS();
    while (!flag_seen) SWITCHTASK();
    EXPECT_EQ(IDLEWAKEUPS(), slept);
}

bool clock_done = false;

// Wants a turn 30 ticks on, then only waits without a time of its own.
void clock_watcher() {
    WAKEAFTER(30);
    const std::int32_t start = GETTICK();
    while (TICKSSINCE(start) < 30) {
        WAITING();
        NEXTTASK();
    }
    clock_done = true;
    idle_task();
}

// Without the net: were WAKEAFTER lost in the yields, nothing would end
// the sleep, and the test would fail by its time limit.
TEST_F(IdleSleep, WakeAfterHoldsAcrossTheTasksYields) {
    platform::cancel_wake(this);
    clock_done = false;
    CREATETASK(idle_task, 0);
    CREATETASK(idle_task, 1);
    CREATETASK(clock_watcher, 2);
    for (int n = 3; n < 5; ++n) CREATETASK(idle_task, n);
    while (!clock_done) SWITCHTASK();
}

// An idle port's loop: it looks at the clock only at the top, and yields
// twice on the way round (in READLINE and at the loop's end). It asks for
// its time in its second turn, so that the turn the time wakes resumes it
// halfway round.
void port_like_clock_watcher() {
    WAITING();
    NEXTTASK();
    WAKEAFTER(30);
    const std::int32_t start = GETTICK();
    for (;;) {
        if (TICKSSINCE(start) >= 30) clock_done = true;
        WAITING();
        NEXTTASK();
        WAITING();
        NEXTTASK();
    }
}

// The sleep that the time ends must not be followed by another before the
// task has come round to its clock: a forwarding minute would pass unseen.
TEST_F(IdleSleep, ATimeAskedForIsSeenWhereTheTaskLooksAtTheClock) {
    platform::wake_at(this, platform::steady_ms() + 1000);  // a short net
    clock_done = false;
    CREATETASK(idle_task, 0);
    CREATETASK(idle_task, 1);
    CREATETASK(port_like_clock_watcher, 2);
    for (int n = 3; n < 5; ++n) CREATETASK(idle_task, n);
    const std::uint64_t slept = IDLEWAKEUPS();
    while (!clock_done) SWITCHTASK();
    EXPECT_EQ(IDLEWAKEUPS() - slept, 1u);
}

TEST(TicksBetween, CountsAcrossTheWrap) {
    struct Case {
        std::int32_t start, now, ticks;
    } cases[] = {
        {29990, 10, 20}, {100, 100, 0}, {0, 29999, 29999}, {10, 29990, 29980}, {29999, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TICKSBETWEEN(c.start, c.now), c.ticks) << c.start << " -> " << c.now;
}

TEST(GetTimeout, DoublesForConsoleBbsAndSysopAndHasAFloor) {
    struct Case {
        const char* what;
        std::int16_t minutes;
        int cn;
        bool bbs;
        const char* call;
        std::int32_t blocks, rest;
    } cases[] = {
        {"user, 2 minutes", 2, 1, false, "QA1ABC", 6, 0},
        {"console", 2, 0, false, "", 12, 0},
        {"partner BBS", 2, 2, true, "QA1BBS", 12, 0},
        {"sysop call", 2, 3, false, "QA1SYS", 12, 0},
        {"no call logged in is no sysop", 2, 1, false, "", 6, 0},
        {"zero minutes: the floor", 0, 1, false, "QA1ABC", 3, 5536},
        {"zero minutes, console", 0, 0, false, "", 3, 5536},
        {"negative minutes", -1, 1, false, "QA1ABC", 0, 5536},
        {"odd remainder", 3, 1, false, "QA1ABC", 9, 0},
        {"largest setting, doubled", 32767, 0, false, "", 196602, 0},
    };
    for (const auto& c : cases) {
        INITSOLADEF();
        SECCNT = 1000;
        SYSOP = "QA1SYS QA2SYS";
        TIMEOUTMIN = c.minutes;
        CN = static_cast<std::uint8_t>(c.cn);
        FWDRECV[c.cn] = c.bbs;
        CONCALL[c.cn] = c.call;
        std::int32_t blocks = -1, rest = -1;
        GETTIMEOUT(blocks, rest);
        EXPECT_EQ(blocks, c.blocks) << c.what;
        EXPECT_EQ(rest, c.rest) << c.what;
    }
    INITSOLADEF();
}

volatile int never = -1;  // keeps the compiler from proving the recursion endless

int depth(int n) {
    if (n == never) return 0;
    volatile char frame[256];
    frame[0] = static_cast<char>(n);
    return depth(n + 1) + frame[0];
}

void recursing_task() {
    depth(0);
    idle_task();
}

TEST(StackGuard, UnboundedRecursionEndsWithTheOverflowLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CREATETASK(idle_task, 0);
            CREATETASK(idle_task, 1);
            CREATETASK(recursing_task, 2);
            CREATETASK(idle_task, 3);
            CREATETASK(idle_task, 4);
            SWITCHTASK();
        },
        ::testing::ExitedWithCode(1), "stack overflow in task 2");
}

}  // namespace
}  // namespace sola
