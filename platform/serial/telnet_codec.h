// Telnet framing with the COM-PORT-OPTION (RFC 2217) commands, for both ends
// of a remote serial port: the channel's client and the simulator's server.
// It turns a received byte stream into data bytes and protocol events, builds
// the bytes to send, and keeps the state of each option so that a request is
// answered only when it changes that state (which breaks negotiation loops
// with peers that echo every request).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sola::platform::telnet {

using Bytes = std::vector<std::uint8_t>;

// Telnet commands.
inline constexpr std::uint8_t IAC = 255;
inline constexpr std::uint8_t DONT = 254;
inline constexpr std::uint8_t DO = 253;
inline constexpr std::uint8_t WONT = 252;
inline constexpr std::uint8_t WILL = 251;
inline constexpr std::uint8_t SB = 250;
inline constexpr std::uint8_t NOP = 241;
inline constexpr std::uint8_t SE = 240;

// Options.
inline constexpr std::uint8_t OPT_BINARY = 0;
inline constexpr std::uint8_t OPT_ECHO = 1;
inline constexpr std::uint8_t OPT_SGA = 3;
inline constexpr std::uint8_t OPT_COMPORT = 44;

// COM-PORT-OPTION commands, client to server; the server answers with the
// same command plus SERVER_OFFSET.
namespace cpo {
inline constexpr std::uint8_t SIGNATURE = 0;
inline constexpr std::uint8_t SET_BAUDRATE = 1;
inline constexpr std::uint8_t SET_DATASIZE = 2;
inline constexpr std::uint8_t SET_PARITY = 3;
inline constexpr std::uint8_t SET_STOPSIZE = 4;
inline constexpr std::uint8_t SET_CONTROL = 5;
inline constexpr std::uint8_t NOTIFY_LINESTATE = 6;
inline constexpr std::uint8_t NOTIFY_MODEMSTATE = 7;
inline constexpr std::uint8_t FLOWCONTROL_SUSPEND = 8;
inline constexpr std::uint8_t FLOWCONTROL_RESUME = 9;
inline constexpr std::uint8_t SET_LINESTATE_MASK = 10;
inline constexpr std::uint8_t SET_MODEMSTATE_MASK = 11;
inline constexpr std::uint8_t PURGE_DATA = 12;
inline constexpr std::uint8_t SERVER_OFFSET = 100;

// SET-PARITY values.
inline constexpr std::uint8_t PARITY_NONE = 1;
// SET-STOPSIZE values.
inline constexpr std::uint8_t STOPSIZE_1 = 1;

// SET-CONTROL values.
inline constexpr std::uint8_t CONTROL_FLOW_QUERY = 0;
inline constexpr std::uint8_t CONTROL_FLOW_NONE = 1;
inline constexpr std::uint8_t CONTROL_FLOW_XONXOFF = 2;
inline constexpr std::uint8_t CONTROL_FLOW_HARDWARE = 3;
inline constexpr std::uint8_t CONTROL_BREAK_QUERY = 4;
inline constexpr std::uint8_t CONTROL_BREAK_ON = 5;
inline constexpr std::uint8_t CONTROL_BREAK_OFF = 6;
inline constexpr std::uint8_t CONTROL_DTR_QUERY = 7;
inline constexpr std::uint8_t CONTROL_DTR_ON = 8;
inline constexpr std::uint8_t CONTROL_DTR_OFF = 9;
inline constexpr std::uint8_t CONTROL_RTS_QUERY = 10;
inline constexpr std::uint8_t CONTROL_RTS_ON = 11;
inline constexpr std::uint8_t CONTROL_RTS_OFF = 12;
inline constexpr std::uint8_t CONTROL_INFLOW_QUERY = 13;
inline constexpr std::uint8_t CONTROL_INFLOW_NONE = 14;
inline constexpr std::uint8_t CONTROL_INFLOW_XONXOFF = 15;
inline constexpr std::uint8_t CONTROL_INFLOW_HARDWARE = 16;

// PURGE-DATA values.
inline constexpr std::uint8_t PURGE_RX = 1;
inline constexpr std::uint8_t PURGE_TX = 2;
inline constexpr std::uint8_t PURGE_BOTH = 3;

// Line-state bits (NOTIFY-LINESTATE, SET-LINESTATE-MASK).
inline constexpr std::uint8_t LINE_TIMEOUT = 0x80;
inline constexpr std::uint8_t LINE_TX_SHIFT_EMPTY = 0x40;
inline constexpr std::uint8_t LINE_TX_HOLD_EMPTY = 0x20;
inline constexpr std::uint8_t LINE_BREAK = 0x10;
inline constexpr std::uint8_t LINE_FRAMING = 0x08;
inline constexpr std::uint8_t LINE_PARITY = 0x04;
inline constexpr std::uint8_t LINE_OVERRUN = 0x02;
inline constexpr std::uint8_t LINE_DATA_READY = 0x01;

// Modem-state bits (NOTIFY-MODEMSTATE, SET-MODEMSTATE-MASK).
inline constexpr std::uint8_t MODEM_CD = 0x80;
inline constexpr std::uint8_t MODEM_RI = 0x40;
inline constexpr std::uint8_t MODEM_DSR = 0x20;
inline constexpr std::uint8_t MODEM_CTS = 0x10;
inline constexpr std::uint8_t MODEM_DELTA_CD = 0x08;
inline constexpr std::uint8_t MODEM_TRAILING_RI = 0x04;
inline constexpr std::uint8_t MODEM_DELTA_DSR = 0x02;
inline constexpr std::uint8_t MODEM_DELTA_CTS = 0x01;
}  // namespace cpo

// One protocol element found in the received stream.
struct Event {
    enum class Kind : std::uint8_t {
        Option,   // `verb` is WILL, WONT, DO or DONT for `option`
        Subneg,   // IAC SB `option` payload IAC SE, IAC IAC already un-doubled
        Command,  // any other two-byte command (NOP, BRK, AYT ...) in `verb`
    };
    Kind kind = Kind::Command;
    std::uint8_t verb = 0;
    std::uint8_t option = 0;
    Bytes payload;
    // Data bytes that came before this event in the same decode call, so
    // that a caller can tell what arrived before a line change.
    std::size_t at = 0;
};

// The receiving half: fed any slice of the stream, keeps its place between
// calls (a command may be split across reads).
class Decoder {
  public:
    // A subnegotiation longer than this is cut: a hostile peer cannot make
    // us grow without bound, and no COM-PORT-OPTION value comes near it.
    static constexpr std::size_t MAX_SUBNEG = 512;

    // While the peer's direction is not binary, a NUL after CR is padding
    // and is dropped.
    void set_strip_cr_nul(bool on) { strip_cr_nul_ = on; }

    // Appends data bytes to `data` and events to `events`.
    void decode(std::span<const std::uint8_t> in, Bytes& data, std::vector<Event>& events);
    // The same, but stops right after an option command and tells how many
    // input bytes it took: the answer may change how the rest is read (a
    // peer that leaves binary mode pads CR with NUL from then on).
    std::size_t decode_to_option(std::span<const std::uint8_t> in, Bytes& data,
                                 std::vector<Event>& events);

  private:
    std::size_t run(std::span<const std::uint8_t> in, Bytes& data, std::vector<Event>& events,
                    bool stop_at_option);
    enum class State : std::uint8_t { Data, Iac, Verb, SbOption, SbData, SbIac };
    State state_ = State::Data;
    bool strip_cr_nul_ = false;
    bool after_cr_ = false;
    std::uint8_t verb_ = 0;
    Event sub_;
};

// The sending half: each appends wire bytes to `out`.
// Data with 0xFF doubled; with cr_nul (our direction not binary) a CR goes
// out as CR NUL.
void encode_data(std::span<const std::uint8_t> data, Bytes& out, bool cr_nul = false);
void encode_option(std::uint8_t verb, std::uint8_t option, Bytes& out);
// IAC SB 44 cmd value IAC SE, with 0xFF in the value doubled.
void encode_comport(std::uint8_t cmd, std::span<const std::uint8_t> value, Bytes& out);
void encode_comport(std::uint8_t cmd, std::uint8_t value, Bytes& out);
// The four-byte network-order value of SET-BAUDRATE, and back.
std::array<std::uint8_t, 4> baud_value(std::uint32_t baud);
std::uint32_t baud_from_value(std::span<const std::uint8_t> value);

// The state of every option on both sides, after RFC 1143 without its
// queue: a request is answered only when it changes the state, and the
// answer to our own request is taken as agreement without a reply.
class Options {
  public:
    // Which options we accept to enable on our side (peer sends DO) and on
    // the peer's side (peer sends WILL).
    void allow_local(std::uint8_t option) { at(option).allow_local = true; }
    void allow_remote(std::uint8_t option) { at(option).allow_remote = true; }

    // Asks to enable an option: we WILL (local) or we ask the peer to DO
    // it (remote). Nothing is sent when it is already on or asked.
    void request_local(std::uint8_t option, Bytes& out);
    void request_remote(std::uint8_t option, Bytes& out);
    // Turns an option of ours off again: WONT goes out when it was on or
    // asked for.
    void end_local(std::uint8_t option, Bytes& out);

    // Handles a received WILL, WONT, DO or DONT; any reply goes to `out`.
    void receive(std::uint8_t verb, std::uint8_t option, Bytes& out);

    bool local(std::uint8_t option) const { return table_[option].local == Q::Yes; }
    bool remote(std::uint8_t option) const { return table_[option].remote == Q::Yes; }
    // Asked by us and not answered yet.
    bool pending_local(std::uint8_t option) const { return table_[option].local == Q::WantYes; }
    bool pending_remote(std::uint8_t option) const { return table_[option].remote == Q::WantYes; }

  private:
    enum class Q : std::uint8_t { No, Yes, WantYes };
    struct Slot {
        Q local = Q::No;
        Q remote = Q::No;
        bool allow_local = false;
        bool allow_remote = false;
    };
    Slot& at(std::uint8_t option) { return table_[option]; }
    std::array<Slot, 256> table_{};
};

}  // namespace sola::platform::telnet
