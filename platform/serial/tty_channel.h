// A local serial device through termios: 8N1 raw with hardware flow
// control, the modem lines through the tty ioctls, the output queue for
// "transmitter empty" and the kernel's error counters for overruns. A device
// without modem-line ioctls (a pty, some adapters) counts as DSR and CTS on
// and carrier off. A change of the modem lines makes nothing readable (and
// the ioctl that waits for one blocks, which no call here may): the idle
// sleep probes them instead, comparing with what the server last saw. A
// device that disappears is opened again when it is back.
#pragma once

#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "platform/serial/channel.h"

namespace sola::platform {

class TtyChannel final : public Channel {
  public:
    // Opens the device without blocking; on failure gives nullptr and why.
    static std::unique_ptr<TtyChannel> open(const std::string& path, std::string& error);
    ~TtyChannel() override;
    TtyChannel(const TtyChannel&) = delete;
    TtyChannel& operator=(const TtyChannel&) = delete;

    void configure(int baud) override;
    void set_flow_control(bool on) override;
    void flush() override;
    std::size_t waiting() override;
    bool read_byte(std::uint8_t& b) override;
    void write_byte(std::uint8_t b) override;
    bool cts() override;
    bool dcd() override;
    bool dsr() override;
    bool tx_ready() override;
    bool tx_empty() override;
    bool overrun() override;
    void reset_errors() override;
    void hold() override;
    void release() override;
    // A device that went away (an adapter pulled out or reset) is opened
    // again by path, with a pause that doubles up to a few seconds, and
    // gets the last speed and flow control.
    bool exists() override;
    int fd() const override { return fd_; }

    static constexpr std::chrono::milliseconds FIRST_PAUSE{250};
    static constexpr std::chrono::milliseconds MAX_PAUSE{4000};

  private:
    TtyChannel(int fd, std::string path);
    void fill();
    void flush_out();
    void gone();
    // The idle sleep wakes on the device's input and on a change of its lines.
    void watch();
    // The next attempt to open the device again, after a pause that grows.
    void retry_later();
    int read_lines();
    int modem_lines();  // read_lines, noted as seen
    long overruns();

    int fd_;
    std::string path_;
    int baud_ = 9600;
    std::chrono::steady_clock::time_point next_attempt_{};
    std::chrono::milliseconds pause_ = FIRST_PAUSE;
    std::deque<std::uint8_t> rx_;
    std::vector<std::uint8_t> out_;     // not yet taken by the driver
    std::vector<std::uint8_t> queued_;  // written while held
    bool held_ = false;
    bool flow_ = true;
    long overrun_base_ = 0;
    int empty_below_ = 1;  // driver queue counted as empty below this many bytes
    int seen_lines_ = 0;   // the modem lines as the last test found them
};

}  // namespace sola::platform
