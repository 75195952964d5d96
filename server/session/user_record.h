// The user record: one 85-byte USERF per callsign in USER.DAT, in order of
// first login. The reader and writer follow the disk layout byte for byte so
// that a file written by the DOS system opens unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/shortstr.h"
#include "common/soladef.h"

namespace sola {

struct USERF {
    CALLSTR UCALL;
    CALLSTR UHOMEBBS;
    ShortStr<20> UQTH;
    ShortStr<16> UNAME;
    CALLSTR UZIP;
    std::uint16_t UPORT = 0;
    LASTSTR UFIRST;
    LASTSTR ULAST = STARTDATE;
    char UBOARD = 'B';
    bool UEX = NOMALMODE;
};

inline constexpr std::size_t USERF_SIZE = 85;

// Disk form of one record; UEX is written as 0 or 1 and read as "not zero".
void WRITEUSERF(const USERF& rec, std::uint8_t* out);
USERF READUSERF(const std::uint8_t* in);
// Whether the bytes can be a record some writer made: length bytes within
// their fields and a callsign.
bool USERFVALID(const std::uint8_t* in);

}  // namespace sola
