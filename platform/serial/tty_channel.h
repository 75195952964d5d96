// A local serial device through termios: 8N1 raw with hardware flow
// control, the modem lines through the tty ioctls, the output queue for
// "transmitter empty" and the kernel's error counters for overruns. A device
// without modem-line ioctls (a pty, some adapters) counts as DSR and CTS on
// and carrier off. A change of the modem lines makes nothing readable (and
// the ioctl that waits for one blocks, which no call here may): the idle
// sleep probes them instead, comparing with what the server last saw.
#pragma once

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
    bool exists() override { return fd_ >= 0; }
    int fd() const override { return fd_; }

  private:
    explicit TtyChannel(int fd);
    void fill();
    void flush_out();
    void gone();
    int read_lines();
    int modem_lines();  // read_lines, noted as seen
    long overruns();

    int fd_;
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
