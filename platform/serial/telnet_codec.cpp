// Telnet framing with the COM-PORT-OPTION commands: the decoder's state
// machine, the encoders and the option table.
#include "platform/serial/telnet_codec.h"

namespace sola::platform::telnet {

void Decoder::decode(std::span<const std::uint8_t> in, Bytes& data, std::vector<Event>& events) {
    run(in, data, events, false);
}

// When no option command completes in the slice, the result is in.size(), the same as when one
// ends on the last byte. The caller passes the remainder in again, and `at` in those events counts
// from the start of that new call.
std::size_t Decoder::decode_to_option(std::span<const std::uint8_t> in, Bytes& data,
                                      std::vector<Event>& events) {
    return run(in, data, events, true);
}

std::size_t Decoder::run(std::span<const std::uint8_t> in, Bytes& data, std::vector<Event>& events,
                         bool stop_at_option) {
    // `data` may already hold bytes from earlier calls, so positions are taken relative to its
    // size on entry: with 10 bytes there before and 3 decoded since, an event gets at = 3.
    const std::size_t base = data.size();
    auto emit = [&](Event e) {
        e.at = data.size() - base;
        events.push_back(std::move(e));
    };
    for (std::size_t i = 0; i < in.size(); ++i) {
        const std::uint8_t b = in[i];
        switch (state_) {
            case State::Data:
                if (b == IAC) {
                    state_ = State::Iac;
                    break;
                }
                // Only the NUL directly after a CR goes: CR NUL NUL yields CR NUL. The flag
                // outlives the call, so the pair may be split across two reads.
                if (b == 0 && after_cr_ && strip_cr_nul_) {
                    after_cr_ = false;
                    break;
                }
                after_cr_ = b == '\r';
                data.push_back(b);
                break;
            case State::Iac:
                if (b == IAC) {  // a doubled 0xFF is one data byte
                    after_cr_ = false;
                    data.push_back(IAC);
                    state_ = State::Data;
                } else if (b == WILL || b == WONT || b == DO || b == DONT) {
                    verb_ = b;
                    state_ = State::Verb;
                } else if (b == SB) {
                    state_ = State::SbOption;
                } else {
                    emit(Event{Event::Kind::Command, b, 0, {}, 0});
                    state_ = State::Data;
                }
                break;
            case State::Verb:
                emit(Event{Event::Kind::Option, verb_, b, {}, 0});
                state_ = State::Data;
                // The state is already back at Data and i + 1 counts the option byte itself, so
                // the next call starts cleanly on the byte after the command.
                if (stop_at_option) return i + 1;
                break;
            case State::SbOption:
                // A fresh Event empties the payload, so the size limit applies to each
                // subnegotiation separately.
                sub_ = Event{Event::Kind::Subneg, SB, b, {}, 0};
                state_ = State::SbData;
                break;
            case State::SbData:
                if (b == IAC) {
                    state_ = State::SbIac;
                } else if (sub_.payload.size() < MAX_SUBNEG) {
                    sub_.payload.push_back(b);
                }
                break;
            case State::SbIac:
                if (b == IAC) {
                    if (sub_.payload.size() < MAX_SUBNEG) sub_.payload.push_back(IAC);
                    state_ = State::SbData;
                } else {
                    // IAC SE ends it; any other command inside a
                    // subnegotiation is a framing error that ends it too.
                    emit(std::move(sub_));
                    sub_ = Event{};
                    state_ = State::Data;
                }
                break;
        }
    }
    return in.size();
}

void encode_data(std::span<const std::uint8_t> data, Bytes& out, bool cr_nul) {
    out.reserve(out.size() + data.size());
    for (const std::uint8_t b : data) {
        out.push_back(b);
        if (b == IAC) {
            out.push_back(IAC);
        } else if (b == '\r' && cr_nul) {
            out.push_back(0);
        }
    }
}

void encode_option(std::uint8_t verb, std::uint8_t option, Bytes& out) {
    out.insert(out.end(), {IAC, verb, option});
}

void encode_comport(std::uint8_t cmd, std::span<const std::uint8_t> value, Bytes& out) {
    out.insert(out.end(), {IAC, SB, OPT_COMPORT, cmd});
    // cr_nul stays off here: a value byte of 13 must go out alone, since only 0xFF is escaped
    // inside a subnegotiation.
    encode_data(value, out);
    out.insert(out.end(), {IAC, SE});
}

void encode_comport(std::uint8_t cmd, std::uint8_t value, Bytes& out) {
    encode_comport(cmd, std::span<const std::uint8_t>(&value, 1), out);
}

std::array<std::uint8_t, 4> baud_value(std::uint32_t baud) {
    // Each cast keeps the low eight bits: 9600 is 0x2580 and gives 00 00 25 80.
    return {static_cast<std::uint8_t>(baud >> 24), static_cast<std::uint8_t>(baud >> 16),
            static_cast<std::uint8_t>(baud >> 8), static_cast<std::uint8_t>(baud)};
}

std::uint32_t baud_from_value(std::span<const std::uint8_t> value) {
    std::uint32_t baud = 0;
    // Bytes after the fourth are ignored, a shorter value is read as a smaller number (25 80 gives
    // 9600), and an empty one gives 0.
    for (std::size_t i = 0; i < value.size() && i < 4; ++i) baud = baud << 8 | value[i];
    return baud;
}

void Options::request_local(std::uint8_t option, Bytes& out) {
    Slot& s = at(option);
    if (s.local != Q::No) return;
    // WantYes makes receive() take the peer's DO as the answer, not as a new request that needs
    // another WILL.
    s.local = Q::WantYes;
    encode_option(WILL, option, out);
}

void Options::end_local(std::uint8_t option, Bytes& out) {
    Slot& s = at(option);
    if (s.local == Q::No) return;
    // With the state at No at once, the peer's confirming DONT changes nothing and gets no reply.
    s.local = Q::No;
    encode_option(WONT, option, out);
}

void Options::request_remote(std::uint8_t option, Bytes& out) {
    Slot& s = at(option);
    if (s.remote != Q::No) return;
    s.remote = Q::WantYes;
    encode_option(DO, option, out);
}

void Options::receive(std::uint8_t verb, std::uint8_t option, Bytes& out) {
    Slot& s = at(option);
    // The peer's WILL/WONT speak of its side, DO/DONT of ours.
    const bool about_remote = verb == WILL || verb == WONT;
    const bool enable = verb == WILL || verb == DO;
    Q& q = about_remote ? s.remote : s.local;
    const bool allowed = about_remote ? s.allow_remote : s.allow_local;
    // The reply speaks of the same side from our end: WILL is answered with DO or DONT, DO with
    // WILL or WONT.
    const std::uint8_t yes = about_remote ? DO : WILL;
    const std::uint8_t no = about_remote ? DONT : WONT;
    if (enable) {
        if (q == Q::Yes) return;
        if (q == Q::WantYes) {  // the answer to our own request
            q = Q::Yes;
            return;
        }
        if (allowed) {
            q = Q::Yes;
            encode_option(yes, option, out);
        } else {
            // The state stays No after a refusal, so a repeated request is refused again.
            encode_option(no, option, out);
        }
    } else {
        if (q == Q::No) return;
        const bool was_on = q == Q::Yes;
        q = Q::No;
        // Only an option that was on is acknowledged. From WantYes, the message is the peer's
        // refusal of our request and ends the exchange.
        if (was_on) encode_option(no, option, out);
    }
}

}  // namespace sola::platform::telnet
