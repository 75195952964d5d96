// Encoding and reading AGW frames.
#include "agw/agw_frame.h"

#include "sim/escaped_text.h"

namespace sola::agw {

namespace {

// Turns a Frame into the bytes sent to the modem and cuts arriving bytes back into Frames. Writer
// and reader share one header layout: the calls at offsets 8 and 18, the data length at 28, the
// data from 36. Fed bytes gather in one buffer, and each successful next() takes one whole frame
// off its front. describe() only renders a frame for a log.
constexpr std::size_t CALL_FIELD = 10;

// At most nine characters are kept, so the ten-byte field ends in a NUL for get_call() to stop at.
void put_call(std::string& out, const std::string& call) {
    std::string field = call.substr(0, CALL_FIELD - 1);
    field.resize(CALL_FIELD, '\0');
    out += field;
}

std::string get_call(std::string_view field) {
    const std::size_t end = field.find('\0');
    return std::string(field.substr(0, end));
}

void put_u32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint32_t get_u32(std::string_view b) {
    std::uint32_t v = 0;
    // From the highest byte down: 2C 01 00 00 gives 0, 0, 1, then 1 * 256 + 44 = 300.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(b[i]);
    return v;
}

}  // namespace

std::string encode(const Frame& f) {
    std::string out;
    out += static_cast<char>(f.port);
    out.append(3, '\0');
    out += f.kind;
    out += '\0';
    out += static_cast<char>(f.pid);
    out += '\0';
    put_call(out, f.from);
    put_call(out, f.to);
    put_u32(out, static_cast<std::uint32_t>(f.data.size()));
    put_u32(out, 0);
    return out + f.data;
}

std::optional<Frame> FrameReader::next() {
    if (broken_ || buffer_.size() < HEADER_SIZE) return std::nullopt;
    const std::string_view h(buffer_.data(), HEADER_SIZE);
    const std::uint32_t len = get_u32(h.substr(28, 4));
    // Tested before waiting for the data. Once broken_ is set, each later call returns nothing,
    // since the start of the next frame can no longer be found.
    if (len > MAX_DATA) {
        broken_ = true;
        return std::nullopt;
    }
    // Nothing has been taken off yet, so a header whose data is still arriving is read again
    // later. A len of 5 waits for 41 bytes.
    if (buffer_.size() < HEADER_SIZE + len) return std::nullopt;
    Frame f;
    f.port = static_cast<std::uint8_t>(h[0]);
    f.kind = h[4];
    f.pid = static_cast<std::uint8_t>(h[6]);
    f.from = get_call(h.substr(8, CALL_FIELD));
    f.to = get_call(h.substr(18, CALL_FIELD));
    f.data = buffer_.substr(HEADER_SIZE, len);
    buffer_.erase(0, HEADER_SIZE + len);
    return f;
}

std::string describe(const Frame& f) {
    constexpr std::size_t SHOWN = 72;
    std::string line(1, f.kind);
    if (!f.from.empty() || !f.to.empty()) line += " " + f.from + ">" + f.to;
    if (!f.data.empty()) {
        line += " [" + std::to_string(f.data.size()) + "] ";
        line += sim::escape_bytes(f.data.substr(0, SHOWN));
        if (f.data.size() > SHOWN) line += "...";
    }
    return line;
}

}  // namespace sola::agw
