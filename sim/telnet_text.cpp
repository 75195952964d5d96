// The telnet framing: the command byte IAC (FFh), the option verbs that
// take one more byte, and subnegotiation up to IAC SE.
#include "sim/telnet_text.h"

namespace sola::sim {

namespace {

constexpr unsigned char IAC = 0xFF;
constexpr unsigned char SB = 0xFA;
constexpr unsigned char SE = 0xF0;
constexpr unsigned char WILL = 0xFB;  // WILL, WONT, DO, DONT: FBh to FEh

}  // namespace

std::string TelnetDecoder::feed(std::string_view bytes) {
    std::string out;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        switch (state_) {
            case State::Command:
                if (c == IAC) {
                    state_ = State::Data;
                    break;  // a doubled FFh is one data byte: below
                }
                state_ = c == SB ? State::Sub : c >= WILL ? State::Option : State::Data;
                continue;
            case State::Option:
                state_ = State::Data;
                continue;
            case State::Sub:
                if (c == IAC) state_ = State::SubCommand;
                continue;
            case State::SubCommand:
                state_ = c == SE ? State::Data : State::Sub;
                continue;
            case State::Data:
                if (c == IAC) {
                    state_ = State::Command;
                    continue;
                }
                break;
        }
        if ((c == '\n' || c == '\0') && after_cr_) {
            after_cr_ = false;
            continue;
        }
        after_cr_ = c == '\r';
        out += ch;
    }
    return out;
}

std::string telnet_encode(std::string_view air) {
    std::string out;
    out.reserve(air.size());
    for (const char c : air) {
        out += c;
        if (static_cast<unsigned char>(c) == IAC) out += c;
    }
    return out;
}

}  // namespace sola::sim
