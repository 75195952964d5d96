// The serial side of one simulated TNC as an RFC 2217 server on a loopback
// port, so that a BBS reaches it exactly as it would reach a TNC behind a
// remote serial port. One client at a time: while one is connected, a new
// one is refused (and logged), so that nobody else on the host can take the
// TNC from the BBS; with replace_client a new one replaces the old, as a
// serial cable moved to another computer would.
// Speed and line settings are accepted and answered with the value in
// effect, and the TNC's modem lines (DSR powered, CD link up, CTS buffer not
// full) are reported once option 44 is agreed and on every change after.
// The TNC echoes what its host types, so the server offers to echo: a
// person's telnet then shows each key once. A server for a person's UTF-8
// terminal converts the text to and from the TNC's Shift-JIS.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/serial/telnet_codec.h"
#include "sim/clock.h"
#include "sim/net.h"
#include "sim/tnc.h"
#include "sim/utf8_terminal.h"

namespace sola::sim {

class ComPortServer {
  public:
    ComPortServer(Tnc& tnc, int port, bool utf8 = false, bool replace_client = false);

    int port() const { return listener_.port(); }
    int listen_fd() const { return listener_.fd(); }
    int client_fd() const { return client_ ? client_->fd() : -1; }
    bool wants_write() const { return client_ && client_->wants_write(); }
    // Whether the client's bytes are taken now: not while the TNC still has
    // a large backlog of them for the air, so that a host that ignores CTS
    // is held back by TCP instead of filling memory.
    bool wants_read() const;
    bool has_client() const { return client_ != nullptr; }

    void accept_client();
    void client_readable(Ms now);
    void client_writable();
    // Moves the TNC's output and any modem-line change to the client.
    void pump(Ms now);

    // What the client has set, as a test or the control port sees it.
    struct Settings {
        std::uint32_t baud = 9600;
        std::uint8_t datasize = 8;
        std::uint8_t parity = platform::telnet::cpo::PARITY_NONE;
        std::uint8_t stopsize = platform::telnet::cpo::STOPSIZE_1;
        std::uint8_t flow = platform::telnet::cpo::CONTROL_FLOW_NONE;
        std::uint8_t inflow = platform::telnet::cpo::CONTROL_INFLOW_NONE;
        std::uint8_t dtr = platform::telnet::cpo::CONTROL_DTR_ON;
        std::uint8_t rts = platform::telnet::cpo::CONTROL_RTS_ON;
        std::uint8_t brk = platform::telnet::cpo::CONTROL_BREAK_OFF;
        std::uint8_t modem_mask = 0xFF;
        std::uint8_t line_mask = 0;
    };
    const Settings& settings() const { return settings_; }

  private:
    void drop_client();
    void comport(std::uint8_t cmd, const platform::telnet::Bytes& value, Ms now);
    void control(std::uint8_t v, Ms now);
    void reply(std::uint8_t cmd, std::uint8_t v);
    std::uint8_t modem_bits();
    void send_wire();
    bool output_held() const;

    Tnc& tnc_;
    Listener listener_;
    std::unique_ptr<Connection> client_;
    platform::telnet::Decoder decoder_;
    platform::telnet::Options options_;
    platform::telnet::Bytes wire_;  // encoded bytes not yet handed to the socket
    Settings settings_;
    bool notified_ = false;
    std::uint8_t last_modem_ = 0;
    bool suspended_ = false;
    bool utf8_;
    bool replace_client_;
    Utf8Terminal person_;
};

}  // namespace sola::sim
