// The routing line this BBS puts before a message it forwards to a batch
// partner, "R:YYMMDD/HHMMZ @:CALL.qth", and the turning of the message's
// local arrival time into the UTC it carries.
#pragma once

#include <string>
#include <string_view>

#include "common/dir_record.h"
#include "common/soladef.h"

namespace sola {

// The routing line for a message, at most 255 bytes.
std::string MAKERLINE(const DIRFILE& record);
// The UTC date and time of a local date and time, with the offset in force
// then (UTCOFFSETATLOCAL).
DATESTR UTCDATE(std::string_view date, std::string_view time);
TIMESTR UTCTIME(std::string_view date, std::string_view time);

}  // namespace sola
