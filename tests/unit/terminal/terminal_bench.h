// The terminal on a bench: a scratch working directory, the Memory console
// with the conversation window of rows 6 to 25, and in-memory channels on
// ports 2 and 3 (port 1 has none, as without a DEVICE1 line). Keys are
// queued and the main loop turned until it has taken them all.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/port_channels.h"
#include "common/soladef.h"
#include "common/texts.h"
#include "platform/console/screen_model.h"
#include "platform/serial/memory_channel.h"
#include "terminal/capture_file.h"
#include "terminal/kotori.h"

namespace sola::kotori::testing {

class TerminalBench : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/sola-kotori-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        home_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        INITSOLADEF();
        CONSOLEINIT(ConsoleMode::Memory);
        WINDOW(1, 6, 80, 25);
        for (int p = 2; p <= 3; ++p) {
            auto ch = std::make_unique<platform::MemoryChannel>();
            tnc_[p] = ch.get();
            ATTACHCHANNEL(p, std::move(ch));
        }
        ATTACHCHANNEL(1, nullptr);
        CN = 2;
        DOWN_FLAG = false;
    }
    void TearDown() override {
        CLOSECAPTURE();
        for (int p = 1; p <= 3; ++p) ATTACHCHANNEL(p, nullptr);
        CN = 0;
        std::filesystem::current_path(home_);
        std::filesystem::remove_all(dir_);
    }

    platform::MemoryChannel& tnc(int port) { return *tnc_[port]; }

    // Queues the keys and turns the loop until they are used up; the last
    // turn's result.
    Turn type(std::string_view keys) {
        console_feed_keys(keys);
        Turn last = Turn::Idle;
        for (int guard = 0; guard < 10000; ++guard) {
            const Turn t = KOTORITURN();
            if (t == Turn::Quit) return t;
            if (t == Turn::Idle) break;
            last = t;
        }
        return last;
    }

    // The conversation rows as text, one line each, trailing blanks cut.
    std::string conversation() const {
        const auto& m = console_model();
        std::string all;
        for (int y = 6; y <= 25; ++y) {
            std::string row = m.row_bytes(m.shown(), y);
            row.erase(row.find_last_not_of(' ') + 1);
            all += row + "\n";
        }
        return all;
    }
    bool shows(std::string_view text) const {
        return conversation().find(text) != std::string::npos;
    }
    int colour_at(int x, int y) const {
        const auto& m = console_model();
        return m.cell(m.shown(), x, y).attr & platform::COLOUR_MASK;
    }

    void put(std::string_view name, std::string_view bytes) const {
        std::ofstream(dir_ + "/" + std::string(name), std::ios::binary) << bytes;
    }
    std::string get(std::string_view name) const {
        std::ifstream in(dir_ + "/" + std::string(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    bool exists(std::string_view name) const {
        return std::filesystem::exists(dir_ + "/" + std::string(name));
    }

  private:
    std::string dir_;
    std::filesystem::path home_;
    platform::MemoryChannel* tnc_[4] = {};
};

}  // namespace sola::kotori::testing
