// A serial channel: what the server needs of the serial interface of one
// radio port, behind one small interface with a back end per kind of line
// (a local tty, a remote port over RFC 2217, a plain TCP stream, and an
// in-memory channel for tests). No call blocks: bytes written are buffered
// and leave as the line allows, and a network channel connects and
// reconnects by itself in the background of the calls made on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace sola::platform {

class Channel {
  public:
    virtual ~Channel() = default;

    // 8 data bits, no parity, 1 stop bit at `baud` bit/s. Like setting up a
    // USART again, it also resets the error flags.
    virtual void configure(int baud) = 0;
    // Hardware (RTS/CTS) flow control.
    virtual void set_flow_control(bool on) = 0;
    // Empties the receive and send buffers.
    virtual void flush() = 0;

    // Received bytes waiting to be read.
    virtual std::size_t waiting() = 0;
    // The next received byte; false when none is waiting.
    virtual bool read_byte(std::uint8_t& b) = 0;
    // Queues one byte; it leaves when the line allows (never while held).
    virtual void write_byte(std::uint8_t b) = 0;

    virtual bool cts() = 0;
    virtual bool dcd() = 0;
    virtual bool dsr() = 0;
    // Whether carrier went off since the last call, even when it is back on
    // by now (one station gone and the next one connected between two looks).
    virtual bool carrier_fell() { return false; }
    // The same for DSR: the device was off or away for a moment, and what
    // was sent meanwhile is lost.
    virtual bool dsr_fell() { return false; }
    // Ready: another byte may be queued. Empty: nothing queued is unsent.
    virtual bool tx_ready() = 0;
    virtual bool tx_empty() = 0;

    // An overrun seen since the last reset.
    virtual bool overrun() = 0;
    virtual void reset_errors() = 0;

    // Hold: RTS and the transmitter off, nothing is sent; release: both on.
    virtual void hold() = 0;
    virtual void release() = 0;

    // False while the device is missing or its connection is down.
    virtual bool exists() = 0;
    // How often the device was opened or the connection made: a new count
    // means a new line, whose far end may need setting up again even when
    // the gap was too short for anyone to see the channel missing.
    std::uint32_t openings() const { return openings_; }
    // The descriptor that becomes readable on input, or -1.
    virtual int fd() const = 0;

  protected:
    void opened() { ++openings_; }

  private:
    std::uint32_t openings_ = 0;
};

// Opens the channel a DEVICE value names: "rfc2217://HOST:PORT",
// "tcp://HOST:PORT", or a device path. A value it cannot use gives nullptr
// and a message in `error`. A network channel starts connecting at once
// but is usable (as absent) before it has connected.
std::unique_ptr<Channel> open_channel(std::string_view device, std::string& error);

}  // namespace sola::platform
