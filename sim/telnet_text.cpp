// The telnet framing is read and written by the telnet codec of the serial
// ports (platform/serial/telnet_codec.h); what is left here are the line
// ends and dropping what the air does not carry.
#include "sim/telnet_text.h"

#include <cstdint>
#include <span>
#include <vector>

namespace sola::sim {

namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::string TelnetDecoder::feed(std::string_view bytes) {
    platform::telnet::Bytes data;
    std::vector<platform::telnet::Event> talk;  // options and commands: not for the air
    decoder_.decode(bytes_of(bytes), data, talk);
    std::string out;
    for (const std::uint8_t c : data) {
        if ((c == '\n' || c == '\0') && after_cr_) {
            after_cr_ = false;
            continue;
        }
        after_cr_ = c == '\r';
        out += static_cast<char>(c);
    }
    return out;
}

std::string telnet_encode(std::string_view air) {
    platform::telnet::Bytes out;
    platform::telnet::encode_data(bytes_of(air), out);
    return std::string(out.begin(), out.end());
}

}  // namespace sola::sim
