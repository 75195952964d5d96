// The FWD.NUM record LAST: for each registered forwarding partner, the
// message number from which the search for messages waiting for it starts.
// The partner registration tool creates the records and the server's
// forwarding rewrites them, so both read and write them through here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/soladef.h"

namespace sola {

struct LAST {
    CALLSTR CALL;  // the partner's callsign without SSID, upper case
    NUMSTR NUM;    // a number in decimal, possibly right-aligned with blanks
};

inline constexpr std::size_t LAST_SIZE = 13;
inline constexpr const char* FWD_NUM = "FWD.NUM";

// Disk form of one record: exactly LAST_SIZE bytes.
void WRITELAST(const LAST& rec, std::uint8_t* out);
LAST READLAST(const std::uint8_t* in);
// Whether the bytes can be a record some writer made: length bytes within
// their fields, a callsign, and a number (blanks before it allowed).
bool LASTVALID(const std::uint8_t* in);

}  // namespace sola
