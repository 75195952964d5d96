// AX.25 addresses and the frames the bridge builds.
#include "agw/ax25.h"

#include <algorithm>

namespace sola::agw {

namespace {

// Reads raw AX.25 frames into calls, control byte and text, and builds the DM and UI frames the
// bridge sends itself. address() and call_of() convert one seven-byte address in opposite
// directions: the builders use the first, parse_frame() the second. AgwLink passes a parsed frame
// through is_connect_request() and then to refusal_for(), and nothing is kept between calls.
constexpr std::uint8_t CONTROL_SABM = 0x2F;
constexpr std::uint8_t CONTROL_SABME = 0x6F;
constexpr std::uint8_t CONTROL_DM = 0x0F;
constexpr std::uint8_t CONTROL_UI = 0x03;
constexpr std::uint8_t POLL_FINAL = 0x10;
constexpr std::uint8_t PID_NONE = 0xF0;
constexpr std::size_t ADDRESS = 7;
constexpr std::size_t MAX_VIA = 8;

// CALL-SSID in its shifted form; `high` is the C bit (or H for a
// digipeater), `last` ends the address field.
std::string address(const std::string& call, bool high, bool last) {
    std::string base = call;
    int ssid = 0;
    if (const std::size_t dash = call.find('-'); dash != std::string::npos) {
        base = call.substr(0, dash);
        ssid = std::atoi(call.c_str() + dash + 1) & 0x0F;
    }
    // Pads a short call with spaces and cuts a long one, so the SSID byte is at offset 6 each
    // time.
    base.resize(6, ' ');
    std::string out;
    for (const char c : base) out += static_cast<char>(static_cast<std::uint8_t>(c) << 1);
    // SSID 7 with both flags set: 0x60 | 0x0E | 0x80 | 0x01 = 0xEF.
    out += static_cast<char>(0x60 | (ssid << 1) | (high ? 0x80 : 0) | (last ? 0x01 : 0));
    return out;
}

std::string call_of(std::string_view a) {
    std::string call;
    for (std::size_t i = 0; i < 6; ++i) {
        const char c = static_cast<char>(static_cast<std::uint8_t>(a[i]) >> 1);
        if (c != ' ') call += c;
    }
    const int ssid = (static_cast<std::uint8_t>(a[6]) >> 1) & 0x0F;
    // SSID 0 is left out, so the result can be compared with a call written without a suffix.
    if (ssid != 0) call += "-" + std::to_string(ssid);
    return call;
}

bool has_info(std::uint8_t control) {
    return (control & 0x01) == 0 || (control & ~POLL_FINAL) == CONTROL_UI;
}

}  // namespace

std::optional<Ax25Frame> parse_frame(std::string_view b) {
    Ax25Frame f;
    std::size_t at = 0;
    std::vector<std::string_view> addresses;
    for (;;) {
        if (b.size() < at + ADDRESS) return std::nullopt;
        addresses.push_back(b.substr(at, ADDRESS));
        at += ADDRESS;
        // The lowest bit of an address's last byte marks the end of the address field.
        if (static_cast<std::uint8_t>(b[at - 1]) & 0x01) break;
        if (addresses.size() > 2 + MAX_VIA) return std::nullopt;
    }
    // Needs a destination, a source and at least the control byte.
    if (addresses.size() < 2 || b.size() <= at) return std::nullopt;
    f.dest = call_of(addresses[0]);
    f.src = call_of(addresses[1]);
    f.command = (static_cast<std::uint8_t>(addresses[0][6]) & 0x80) != 0;
    for (std::size_t i = 2; i < addresses.size(); ++i) {
        f.via.push_back(call_of(addresses[i]));
        // One digipeater with its H bit clear is enough to show that the frame has not finished
        // its path.
        if ((static_cast<std::uint8_t>(addresses[i][6]) & 0x80) == 0) f.all_repeated = false;
    }
    f.control = static_cast<std::uint8_t>(b[at++]);
    // `at` now points to the PID, which is skipped. If the PID is the last byte, substr() starts
    // at the end and gives an empty text.
    if (has_info(f.control) && b.size() > at) f.info = std::string(b.substr(at + 1));
    return f;
}

bool is_connect_request(const Ax25Frame& f) {
    // Without the poll bit, 0x3F becomes 0x2F, a SABM.
    const std::uint8_t c = f.control & ~POLL_FINAL;
    return f.command && (c == CONTROL_SABM || c == CONTROL_SABME);
}

std::string refusal_for(const Ax25Frame& request) {
    std::vector<std::string> back(request.via.rbegin(), request.via.rend());
    // A response: the C bit on the source, not on the destination.
    std::string out = address(request.src, false, false);
    // The end bit goes on the source when there are no digipeaters, otherwise on the last of them.
    // Their H bits stay clear, as none has repeated this frame yet.
    out += address(request.dest, true, back.empty());
    for (std::size_t i = 0; i < back.size(); ++i)
        out += address(back[i], false, i + 1 == back.size());
    out += static_cast<char>(CONTROL_DM | POLL_FINAL);
    return out;
}

std::string ui_frame(const std::string& src, const std::string& dest,
                     const std::vector<std::string>& via, std::string_view text) {
    std::string out = address(dest, true, false);
    out += address(src, false, via.empty());
    for (std::size_t i = 0; i < via.size(); ++i) out += address(via[i], false, i + 1 == via.size());
    out += static_cast<char>(CONTROL_UI);
    out += static_cast<char>(PID_NONE);
    out += text;
    return out;
}

}  // namespace sola::agw
