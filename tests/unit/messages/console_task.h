// Code that runs as the console task (task 0) under the real scheduler, on
// the in-memory console with keys typed in advance, in a throw-away
// installation: the bench for the console-only message commands.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "common/console.h"
#include "installation.h"
#include "platform/console/screen_model.h"
#include "server/core/scheduler.h"

namespace sola::testing {

class ConsoleTask : public Installation {
  protected:
    void SetUp() override {
        Installation::SetUp();
        CONSOLEINIT(ConsoleMode::Memory);
        SECCNT = 20;
        TIMEOUTMIN = 1;
        CN = 0;
        CRTF = 0;
        CONN[0] = true;
        CLRSCR();
    }
    void TearDown() override {
        DROPTASKS();
        CN = 0;
        Installation::TearDown();
    }
    // Runs body as task 0 until it returns; the other tasks only wait.
    void run(std::function<void()> body) {
        body_ = std::move(body);
        done_ = false;
        for (int n = 0; n < 5; ++n) CREATETASK(&entry, n);
        for (int turns = 0; !done_ && turns < 200000; ++turns) SWITCHTASK();
        EXPECT_TRUE(done_);
        DROPTASKS();
    }
    // The number of rows of the console that hold text.
    static int rows_with(std::string_view text) {
        int n = 0;
        for (int y = 1; y <= 25; ++y)
            if (console_model().row_bytes(console_model().shown(), y).find(text) !=
                std::string::npos)
                ++n;
        return n;
    }

  private:
    static void entry() {
        if (CN == 0 && !done_) {
            body_();
            done_ = true;
        }
        for (;;) {
            WAITING();
            NEXTTASK();
        }
    }
    static inline std::function<void()> body_;
    static inline bool done_ = false;
};

}  // namespace sola::testing
