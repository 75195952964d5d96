// A remote serial port over RFC 2217: the Telnet COM-PORT-OPTION client.
// Speed, 8N1, flow control, DTR and RTS go to the server, which reports the
// modem lines (CD, DSR, CTS) and an overrun back at any time. Real servers
// leave some commands unanswered, so nothing here ever waits on an answer:
// data flows from the first moment of the connection.
#pragma once

#include <utility>

#include "platform/serial/stream_channel.h"
#include "platform/serial/telnet_codec.h"

namespace sola::platform {

class Rfc2217Channel final : public StreamChannel {
  public:
    using StreamChannel::StreamChannel;

    void configure(int baud) override;
    void set_flow_control(bool on) override;
    void flush() override;
    // Until the server first reports its lines, DSR and CTS count as on and
    // carrier as off, as for a device that cannot tell.
    bool cts() override { return line(telnet::cpo::MODEM_CTS); }
    bool dcd() override { return line(telnet::cpo::MODEM_CD); }
    bool dsr() override { return line(telnet::cpo::MODEM_DSR); }
    bool carrier_fell() override {
        pump();
        return std::exchange(carrier_fell_, false);
    }
    // DSR taken as on before the first report counts: a first report of
    // DSR off means that what was sent until then is lost.
    bool dsr_fell() override {
        pump();
        return std::exchange(dsr_fell_, false);
    }
    bool tx_ready() override { return StreamChannel::tx_ready() && !suspended_; }
    bool overrun() override { return overrun_; }
    void reset_errors() override { overrun_ = false; }
    void hold() override;
    void release() override;

  private:
    static constexpr std::uint8_t UNKNOWN_LINES = telnet::cpo::MODEM_DSR | telnet::cpo::MODEM_CTS;

    void on_up() override;
    void on_input(std::span<const std::uint8_t> in, std::deque<std::uint8_t>& rx) override;
    void encode(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& wire) override;
    void handle(const telnet::Event& e);
    // A line as last reported; reads what has arrived first.
    bool line(std::uint8_t bit) {
        pump();
        return (modem_ & bit) != 0;
    }
    bool comport() const { return up() && options_.local(telnet::OPT_COMPORT); }
    void send_comport(std::uint8_t cmd, std::span<const std::uint8_t> value);
    void send_comport(std::uint8_t cmd, std::uint8_t value);
    void send_line_settings();
    void send_all_settings();

    telnet::Decoder decoder_;
    telnet::Options options_;
    telnet::Bytes data_;
    std::vector<telnet::Event> events_;
    std::uint8_t modem_ = UNKNOWN_LINES;
    bool carrier_fell_ = false;
    bool dsr_fell_ = false;
    bool overrun_ = false;
    bool suspended_ = false;  // the server asked us to stop sending
};

}  // namespace sola::platform
