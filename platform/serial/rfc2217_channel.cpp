// The RFC 2217 client: option negotiation, the settings sent on every
// connection, and the notifications taken from the server.
#include "platform/serial/rfc2217_channel.h"

namespace sola::platform {

namespace cpo = telnet::cpo;
using telnet::OPT_BINARY;
using telnet::OPT_COMPORT;
using telnet::OPT_SGA;

// Runs the COM-PORT client on top of the TCP stream of StreamChannel. Each new connection starts
// here with fresh Telnet state and option requests; once the server agrees to COM-PORT, handle
// sends the complete settings from the values the base class keeps. Received bytes come through
// on_input, which splits them into data for the reader and events for handle, while outgoing data
// passes through encode. Setting changes made before that agreement are not queued, as the full
// set follows it.
void Rfc2217Channel::on_up() {
    decoder_ = telnet::Decoder{};
    options_ = telnet::Options{};
    // Line states of the old connection say nothing about this one. The two fell flags are not
    // reset, so a fall nobody has asked about yet survives the reconnection.
    modem_ = UNKNOWN_LINES;
    overrun_ = false;
    // A suspend whose resume was lost with the old connection would otherwise keep tx_ready false
    // for good.
    suspended_ = false;
    options_.allow_local(OPT_BINARY);
    options_.allow_remote(OPT_BINARY);
    options_.allow_local(OPT_SGA);
    options_.allow_remote(OPT_SGA);
    options_.allow_local(OPT_COMPORT);
    // TNCs end lines with a bare CR, which only binary mode carries as is.
    telnet::Bytes out;
    options_.request_local(OPT_COMPORT, out);
    options_.request_local(OPT_BINARY, out);
    options_.request_remote(OPT_BINARY, out);
    // send_control discards its bytes unless the state is Up, which finish_connect sets before it
    // calls on_up.
    send_control(out);
}

void Rfc2217Channel::send_comport(std::uint8_t cmd, std::span<const std::uint8_t> value) {
    if (!comport()) return;  // sent with the rest once the server agrees
    telnet::Bytes out;
    telnet::encode_comport(cmd, value, out);
    send_control(out);
}

void Rfc2217Channel::send_comport(std::uint8_t cmd, std::uint8_t value) {
    send_comport(cmd, std::span<const std::uint8_t>(&value, 1));
}

void Rfc2217Channel::send_line_settings() {
    send_comport(cpo::SET_BAUDRATE, telnet::baud_value(static_cast<std::uint32_t>(baud())));
    send_comport(cpo::SET_DATASIZE, 8);
    send_comport(cpo::SET_PARITY, cpo::PARITY_NONE);
    send_comport(cpo::SET_STOPSIZE, cpo::STOPSIZE_1);
}

void Rfc2217Channel::send_all_settings() {
    send_line_settings();
    send_comport(cpo::SET_CONTROL,
                 flow_control() ? cpo::CONTROL_FLOW_HARDWARE : cpo::CONTROL_FLOW_NONE);
    send_comport(cpo::SET_CONTROL, cpo::CONTROL_DTR_ON);
    // Taken from the present hold state, so a channel put on hold while the connection was down
    // comes up with RTS off.
    send_comport(cpo::SET_CONTROL, held() ? cpo::CONTROL_RTS_OFF : cpo::CONTROL_RTS_ON);
    // The delta bits are asked for as well because handle needs them to notice a line that dropped
    // and came back between two notices.
    send_comport(cpo::SET_MODEMSTATE_MASK, cpo::MODEM_CD | cpo::MODEM_DSR | cpo::MODEM_CTS |
                                               cpo::MODEM_DELTA_CD | cpo::MODEM_DELTA_DSR |
                                               cpo::MODEM_DELTA_CTS);
    send_comport(cpo::SET_LINESTATE_MASK, cpo::LINE_OVERRUN);
}

void Rfc2217Channel::configure(int baud) {
    // The base stores the speed first, because send_line_settings reads it back through baud().
    StreamChannel::configure(baud);
    overrun_ = false;
    send_line_settings();
}

void Rfc2217Channel::set_flow_control(bool on) {
    StreamChannel::set_flow_control(on);
    send_comport(cpo::SET_CONTROL, on ? cpo::CONTROL_FLOW_HARDWARE : cpo::CONTROL_FLOW_NONE);
}

void Rfc2217Channel::flush() {
    StreamChannel::flush();
    // The base has emptied only the buffers on this side; the purge is for those at the server.
    send_comport(cpo::PURGE_DATA, cpo::PURGE_BOTH);
}

void Rfc2217Channel::hold() {
    // From here on write_byte queues its bytes; those already in the out buffer still leave ahead
    // of the RTS command.
    StreamChannel::hold();
    send_comport(cpo::SET_CONTROL, cpo::CONTROL_RTS_OFF);
}

void Rfc2217Channel::release() {
    // RTS on must enter the stream before the base encodes the queued bytes, or the server would
    // get data for a line still held.
    send_comport(cpo::SET_CONTROL, cpo::CONTROL_RTS_ON);
    StreamChannel::release();
}

void Rfc2217Channel::on_input(std::span<const std::uint8_t> in, std::deque<std::uint8_t>& rx) {
    while (!in.empty()) {
        // Decoding goes one option at a time, as handling an option may change how the decoder
        // treats CR NUL in the bytes after it. The loop ends only because each round consumes some
        // input.
        data_.clear();
        events_.clear();
        in = in.subspan(decoder_.decode_to_option(in, data_, events_));
        rx.insert(rx.end(), data_.begin(), data_.end());
        for (const telnet::Event& e : events_) handle(e);
    }
}

void Rfc2217Channel::handle(const telnet::Event& e) {
    if (e.kind == telnet::Event::Kind::Option) {
        // Remembered so that the settings go out just once, at the step from not agreed to agreed,
        // and after the reply to the option itself.
        const bool had_comport = comport();
        telnet::Bytes out;
        options_.receive(e.verb, e.option, out);
        send_control(out);
        // A direction the server keeps out of binary mode pads CR with NUL.
        decoder_.set_strip_cr_nul(!options_.remote(OPT_BINARY) &&
                                  !options_.pending_remote(OPT_BINARY));
        if (!had_comport && comport()) send_all_settings();
        return;
    }
    if (e.kind != telnet::Event::Kind::Subneg || e.option != OPT_COMPORT || e.payload.empty())
        return;
    // Notices come with the server's offset; some servers send them without.
    std::uint8_t cmd = e.payload[0];
    // A modem-state notice sent as 107 and one sent as a bare 7 thus reach the same case.
    if (cmd >= cpo::SERVER_OFFSET) cmd -= cpo::SERVER_OFFSET;
    // The first payload byte is the command, so a value needs a second; a notice without one
    // changes nothing.
    const bool has_value = e.payload.size() >= 2;
    switch (cmd) {
        case cpo::NOTIFY_MODEMSTATE:
            if (has_value) {
                const std::uint8_t v = e.payload[1];
                // Off now, or on again with the change bit set: it fell
                // between the notices.
                auto fell = [&](std::uint8_t line, std::uint8_t delta) {
                    // Only a line that was on can fall. CD on, then reported on with its delta
                    // bit, counts as a fall; CD off, then on with the same bit, is just a rise.
                    return (modem_ & line) != 0 && ((v & line) == 0 || (v & delta) != 0);
                };
                // Or-ed with the old flag, so a fall stays noted through later notices until
                // carrier_fell() reads and clears it.
                carrier_fell_ = carrier_fell_ || fell(cpo::MODEM_CD, cpo::MODEM_DELTA_CD);
                dsr_fell_ = dsr_fell_ || fell(cpo::MODEM_DSR, cpo::MODEM_DELTA_DSR);
                // Stored last, as both tests above compare the notice with the previous state.
                modem_ = v;
            }
            break;
        case cpo::NOTIFY_LINESTATE:
            // A later notice without the bit does not clear the overrun; configure, reset_errors
            // or a new connection does.
            if (has_value && (e.payload[1] & cpo::LINE_OVERRUN) != 0) overrun_ = true;
            break;
        case cpo::FLOWCONTROL_SUSPEND:
            // Only tx_ready looks at this: write_byte still sends, so callers have to ask before
            // they write.
            suspended_ = true;
            break;
        case cpo::FLOWCONTROL_RESUME:
            suspended_ = false;
            break;
        default:
            break;  // answers to our settings: nothing waits on them
    }
}

void Rfc2217Channel::encode(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& wire) {
    // While the binary request is still unanswered CR goes out bare, so padding starts only once
    // the option is neither agreed nor pending. CR is then followed by NUL, 0D 00 instead of 0D.
    const bool cr_nul = !options_.local(OPT_BINARY) && !options_.pending_local(OPT_BINARY);
    telnet::encode_data(data, wire, cr_nul);
}

}  // namespace sola::platform
