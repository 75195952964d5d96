// The few AX.25 frames the bridge reads and builds itself, because the AGW
// interface has no word for them: a connect request (SABM) to read the
// caller's digipeater path from, the DM that refuses it, and the UI frame of
// a beacon whose text must go out byte for byte. Frames are without FCS, as
// AGW raw frames carry them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sola::agw {

struct Ax25Frame {
    std::string dest;
    std::string src;
    std::vector<std::string> via;  // in the order the frame travels
    bool all_repeated = true;      // every digipeater has repeated it
    bool command = false;          // AX.25 v2 command (destination C bit set)
    std::uint8_t control = 0;
    std::string info;  // after the PID, for frames that have one
};

std::optional<Ax25Frame> parse_frame(std::string_view bytes);

// SABM or SABME, with or without the poll bit.
bool is_connect_request(const Ax25Frame& f);

// The DM with the final bit that answers a connect request: back to its
// sender, through its digipeaters in reverse order.
std::string refusal_for(const Ax25Frame& request);

// A UI frame (PID F0h, no layer 3) with the text exactly as given.
std::string ui_frame(const std::string& src, const std::string& dest,
                     const std::vector<std::string>& via, std::string_view text);

}  // namespace sola::agw
