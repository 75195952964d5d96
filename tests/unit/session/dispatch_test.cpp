// The dispatcher loop's two ends: the immediate one (EXIST, at the end of
// the cycle) and the orderly one (once every radio port has closed).
#include <gtest/gtest.h>

#include <string>

#include "common/soladef.h"
#include "server/core/scheduler.h"
#include "server/session/startup.h"

namespace sola {
namespace {

int cycles = 0;
int busy_port = 0;       // this port closes only after its session ends
int session_turns = 0;   // turns the session on busy_port still lasts
int shutdown_turn = -1;  // the console's turn on which it asks to shut down / end
bool immediate = false;
std::string after_end;  // tasks that ran in the cycle in which EXIST was set

void console() {
    for (int turn = 0;; ++turn) {
        ++cycles;
        if (turn == shutdown_turn) {
            if (immediate)
                EXIST = true;
            else
                SHUTDOWNFLG = true;
        }
        if (EXIST) after_end += '0';
        WAITING();
        NEXTTASK();
    }
}

void port() {
    for (;;) {
        if (SHUTDOWNFLG && !(CN == busy_port && session_turns-- > 0)) CLOSEBBS[CN] = true;
        if (EXIST) after_end += static_cast<char>('0' + CN);
        WAITING();
        NEXTTASK();
    }
}

void housekeeping() {
    for (;;) {
        if (EXIST) after_end += '4';
        WAITING();
        NEXTTASK();
    }
}

class DispatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        INITSOLADEF();
        CALIBRATETICK();
        cycles = 0;
        busy_port = 0;
        session_turns = 0;
        after_end.clear();
        CREATETASK(console, 0);
        for (int n = 1; n <= 3; ++n) CREATETASK(port, n);
        CREATETASK(housekeeping, 4);
    }
    void TearDown() override {
        DROPTASKS();
        INITSOLADEF();
    }
};

TEST_F(DispatchTest, ImmediateEndFinishesTheCycle) {
    shutdown_turn = 3;
    immediate = true;
    DISPATCH();
    EXPECT_EQ(cycles, 4);
    EXPECT_EQ(after_end, "01234");
}

TEST_F(DispatchTest, OrderlyEndWaitsForTheLastPortToClose) {
    shutdown_turn = 2;
    immediate = false;
    busy_port = 2;
    session_turns = 5;
    DISPATCH();
    EXPECT_TRUE(CLOSEBBS[1] && CLOSEBBS[2] && CLOSEBBS[3]);
    // Ports 1 and 3 close in the cycle of the request; port 2 five cycles later.
    EXPECT_EQ(cycles, 3 + 5);
}

}  // namespace
}  // namespace sola
