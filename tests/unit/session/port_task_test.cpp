// The port task's life without a caller: the TNC set up when it becomes
// ready (a network channel connects after the task has started) and again
// after any absence, and the orderly shutdown, after which the port reads
// nothing more.
#include "server/session/port_task.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/soladef.h"
#include "tnc/port_harness.h"

namespace sola {
namespace {

using testing::PortHarness;

class PortTask : public ::testing::Test {
  protected:
    void SetUp() override {
        // Short: PATH_TNC holds 38 bytes.
        dir_ = "/tmp/sola_port_" + std::to_string(::getpid());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    void write(const char* name, const char* text) {
        std::FILE* f = std::fopen((dir_ / name).c_str(), "wb");
        std::fputs(text, f);
        std::fclose(f);
        PATH_TNC = dir_.string() + "/";
    }
    std::filesystem::path dir_;
};

TEST_F(PortTask, TncThatBecomesReadyLaterIsSetUpThen) {
    PortHarness h;
    write("PORT1.tnc", "ECHO OFF\n");
    h.tnc().set_exists(false);
    h.run([] { PORTTASK(); },
          [&h] {
              if (h.cycles == 100) h.tnc().set_exists(true);
              return h.sent.find("CONOK ON\r") != std::string::npos;
          });
    EXPECT_EQ(h.sent,
              "\x03"
              "ECHO OFF\r\x03"
              "CONOK ON\r");
    EXPECT_TRUE(TNCCONNECTED[1]);
}

// Switched off in the middle of its start, or off and on again between two
// looks of the idle port: what it missed is sent again.
TEST_F(PortTask, TncAbsentForAMomentGetsTheStartAgain) {
    const std::string start =
        "\x03"
        "ECHO OFF\r\x03"
        "MONITOR OFF\r\x03"
        "CONOK ON\r";
    for (const bool during_start : {true, false}) {
        SCOPED_TRACE(during_start ? "during the start" : "while idle");
        PortHarness h;
        write("PORT1.tnc", "ECHO OFF\nMONITOR OFF\n");
        long off_at = -1;
        if (during_start) {
            h.on_sent("ECHO OFF\r", [&] {
                h.tnc().set_dsr(false);
                off_at = h.cycles;
            });
        } else {
            h.on_sent("CONOK ON\r", [&h] {
                h.tnc().set_dsr(false);
                h.tnc().set_dsr(true);
            });
        }
        // Until the start has gone out a second time.
        h.run([] { PORTTASK(); },
              [&] {
                  if (off_at >= 0 && h.cycles == off_at + 5) h.tnc().set_dsr(true);
                  return h.sent.find("ECHO OFF", h.sent.find("ECHO OFF") + 1) !=
                             std::string::npos &&
                         h.sent.ends_with("CONOK ON\r");
              });
        EXPECT_TRUE(h.sent.ends_with(start)) << h.sent;
    }
}

TEST_F(PortTask, ShutdownSendsEndOnceAndStopsReading) {
    PortHarness h;
    write("END.tnc", "MONITOR OFF\n");
    // Ctrl-X at the console once the port is up: CONOK OFF queued, then END.
    h.on_sent("CONOK ON\r", [] {
        SHUTDOWNFLG = true;
        CONYESNO[1] = 2;
    });
    h.on_sent("MONITOR OFF\r", [&h] { h.tnc().inject("*** CONNECTED to QA1ABC\r"); });
    long closed_at = -1;
    h.run([] { PORTTASK(); },
          [&] {
              if (CLOSEBBS[1] && closed_at < 0) closed_at = h.cycles;
              return closed_at >= 0 && h.cycles > closed_at + 200;
          });
    EXPECT_EQ(h.sent,
              "\x03"
              "CONOK ON\r\x03"
              "CONOK OFF\r\x03"
              "MONITOR OFF\r");
    EXPECT_FALSE(CONN[1]);
    EXPECT_GT(h.tnc().waiting(), 0u) << "a closed port reads no more TNC lines";
}

}  // namespace
}  // namespace sola
