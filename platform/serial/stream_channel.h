// A channel over a TCP connection: the plain byte stream ("tcp://") and the
// base of the RFC 2217 channel. It connects without blocking, and when the
// connection drops it counts as absent and tries again by itself, with a
// pause that doubles up to a few seconds. All work happens inside the calls
// made on it, so a dead peer never stops the caller or the other ports.
#pragma once

#include <netdb.h>

#include <chrono>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "platform/serial/channel.h"

namespace sola::platform {

class StreamChannel : public Channel {
  public:
    StreamChannel(std::string host, std::string port);
    ~StreamChannel() override;
    StreamChannel(const StreamChannel&) = delete;
    StreamChannel& operator=(const StreamChannel&) = delete;

    void configure(int baud) override;
    void set_flow_control(bool on) override;
    void flush() override;
    std::size_t waiting() override;
    bool read_byte(std::uint8_t& b) override;
    void write_byte(std::uint8_t b) override;
    // A plain stream has no modem lines: DSR and CTS on, carrier off.
    bool cts() override { return true; }
    bool dcd() override { return false; }
    bool dsr() override { return true; }
    bool tx_ready() override;
    bool tx_empty() override;
    bool overrun() override { return false; }
    void reset_errors() override {}
    void hold() override;
    void release() override;
    bool exists() override;
    int fd() const override { return fd_; }

    // The pauses between connection attempts: first, and the cap.
    static constexpr std::chrono::milliseconds FIRST_PAUSE{250};
    static constexpr std::chrono::milliseconds MAX_PAUSE{4000};

  protected:
    // Hooks for a protocol on the stream. on_up runs once per connection;
    // on_input gets every slice received and puts data bytes into rx;
    // encode turns queued data bytes into wire bytes.
    virtual void on_up() {}
    virtual void on_input(std::span<const std::uint8_t> in, std::deque<std::uint8_t>& rx);
    virtual void encode(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& wire);

    bool up() const { return state_ == State::Up; }
    bool held() const { return held_; }
    int baud() const { return baud_; }
    bool flow_control() const { return flow_; }
    // Protocol bytes: they go out even while the data is held.
    void send_control(std::span<const std::uint8_t> bytes);
    // Reads what has arrived and writes what is pending; connects first
    // when the time for the next attempt has come. The line tests come many
    // times per byte sent, so without for_data the socket is read at most
    // once per RECV_GAP; and never while a few KiB received wait unread.
    void pump(bool for_data = false);

  private:
    enum class State { Down, Resolving, Connecting, Up };
    void start_lookup();
    void start_connect(const addrinfo& a);
    void finish_connect();
    void drop();
    void flush_out();
    void receive();

    std::string host_, port_;
    addrinfo hints_{};
    gaicb lookup_{};
    int fd_ = -1;
    State state_ = State::Down;
    std::chrono::steady_clock::time_point next_attempt_{};
    std::chrono::milliseconds pause_ = FIRST_PAUSE;
    std::chrono::steady_clock::time_point last_recv_{};
    static constexpr std::chrono::microseconds RECV_GAP{200};
    std::deque<std::uint8_t> rx_;
    std::vector<std::uint8_t> out_;     // wire bytes not yet taken by the socket
    std::vector<std::uint8_t> queued_;  // data bytes written while held
    bool held_ = false;
    int baud_ = 9600;
    bool flow_ = true;
};

}  // namespace sola::platform
