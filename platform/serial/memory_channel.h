// The in-memory channel for tests: the test is the other end of the line.
// It reads what the server sent, injects what the server will receive, and
// sets the modem lines, an overrun and whether the channel exists. Each
// change from the test's side ends the idle sleep, as input on a real
// channel's descriptor would.
#pragma once

#include <deque>
#include <utility>

#include "platform/io_wait.h"
#include "platform/serial/channel.h"

namespace sola::platform {

class MemoryChannel final : public Channel {
  public:
    // ---- the test's side ----
    void inject(std::string_view bytes) {
        rx_.insert(rx_.end(), bytes.begin(), bytes.end());
        interrupt_sleep();
    }
    // What was sent since the last call (a held channel sends nothing).
    std::string take_sent();
    bool held() const { return held_; }
    int baud() const { return baud_; }
    bool flow_control() const { return flow_; }
    void set_cts(bool on) { changed(cts_, on); }
    void set_dcd(bool on) {
        fell_ = fell_ || (dcd_ && !on);
        changed(dcd_, on);
    }
    void set_dsr(bool on) {
        dsr_fell_ = dsr_fell_ || (dsr_ && !on);
        changed(dsr_, on);
    }
    void set_overrun(bool on) { changed(overrun_, on); }
    void set_exists(bool on) { changed(exists_, on); }
    // Transmitter busy: neither ready nor empty.
    void set_busy(bool on) { changed(busy_, on); }

    // ---- the channel ----
    void configure(int baud) override {
        baud_ = baud;
        overrun_ = false;
    }
    void set_flow_control(bool on) override { flow_ = on; }
    void flush() override {
        rx_.clear();
        queued_.clear();
    }
    std::size_t waiting() override { return rx_.size(); }
    bool read_byte(std::uint8_t& b) override;
    void write_byte(std::uint8_t b) override;
    bool cts() override { return cts_; }
    bool dcd() override { return dcd_; }
    bool carrier_fell() override { return std::exchange(fell_, false); }
    bool dsr() override { return dsr_; }
    bool dsr_fell() override { return std::exchange(dsr_fell_, false); }
    bool tx_ready() override { return !busy_ && !held_; }
    bool tx_empty() override { return !busy_ && queued_.empty(); }
    bool overrun() override { return overrun_; }
    void reset_errors() override { overrun_ = false; }
    void hold() override { held_ = true; }
    void release() override;
    bool exists() override { return exists_; }
    int fd() const override { return -1; }

  private:
    void changed(bool& line, bool on) {
        line = on;
        interrupt_sleep();
    }

    std::deque<char> rx_;
    std::string queued_;  // written while held
    std::string sent_;
    int baud_ = 0;
    bool flow_ = false;
    bool cts_ = true, dcd_ = false, dsr_ = true, fell_ = false, dsr_fell_ = false;
    bool overrun_ = false, exists_ = true, busy_ = false, held_ = false;
};

}  // namespace sola::platform
