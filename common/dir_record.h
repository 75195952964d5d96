// The message directory record: one 280-byte DIRFILE per message in SOLA.DIR.
// The server and the maintenance tools share it, so its reader and writer
// live here and follow the disk layout byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/shortstr.h"
#include "common/soladef.h"

namespace sola {

struct DIRFILE {
    NUMSTR MAILNUMBER;
    BIDSTR MAILBID;
    char SETBOARD = 0;
    CALLSTR TOCALL;
    CALLSTR TOBBS;
    CALLSTR FROMCALL;
    CALLSTR FROMBBS;
    DATESTR RDATE;
    TIMESTR RTIME;
    DATESTR ODATE;
    TIMESTR OTIME;
    ShortStr<80> SUBJECT;
    ShortStr<6> SIZE;
    PATHNAME FILEPATH;
    bool READFLAG = false;
    bool KILLFLAG = false;
    bool FWDFLAG = false;
    ShortStr<53> FWDPATH;
    ShortStr<20> LOCATION;
    bool DUSE = false;
    char SMARK1 = 0;  // hold mark, a char used as a boolean
    char SMARK2 = 0;  // 1 while the message is being received
};

inline constexpr std::size_t DIRFILE_SIZE = 280;

// Disk form of one record; booleans are written as 0 or 1 and read as
// "not zero". SMARK1 and SMARK2 keep their byte as stored.
void WRITEDIRFILE(const DIRFILE& rec, std::uint8_t* out);
DIRFILE READDIRFILE(const std::uint8_t* in);
// Whether the bytes can be a record some writer made: every length byte
// within its field and a number of one to five digits, 1 to 99999.
bool DIRFILEVALID(const std::uint8_t* in);

}  // namespace sola
