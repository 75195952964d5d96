// Reading the routing lines ("R:" lines) that head a forwarded message:
// which BBS wrote each, when the message was first posted, and the
// forwarding history the record keeps from them. Their format belongs to
// the forwarding side; posting only reads them.
#pragma once

#include <string>
#include <string_view>

#include "common/dir_record.h"

namespace sola {

// The BBS callsign of a routing line: after "@:" (else after "@"), at most
// 6 characters, cut at the first blank and the first "."; empty without "@".
std::string RLINEBBS(std::string_view line);

// What the record takes from one routing line: ODATE and OTIME (turned
// from UTC to local time when the zone letter is Z), FROMBBS, the callsign
// appended to FWDPATH, and the hold mark when the line carries another
// bulletin identifier.
void READRLINE(DIRFILE& record, std::string_view line);

// YYMMDD and HHMM moved by minutes (either way) across days, months and
// years; false, with nothing changed, when they are not all digits or name
// no day or time of day that exists.
bool SHIFTSTAMP(std::string& date, std::string& time, int minutes);

}  // namespace sola
