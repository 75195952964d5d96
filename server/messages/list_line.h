// One line of the L listing, in fixed columns (counted from 1):
//    1-5  number, right-aligned     17-22 TOCALL       39-42 MMDD of RDATE
//    7    board                     24-29 FROMCALL     43    "/"
//    8    H held, F forwarded, $ to forward            44-47 RTIME
//    9    K killed, Y read          31-36 TOBBS unless it is this BBS
//   11-15 SIZE                      49-   SUBJECT, at most 30 bytes
// and the heading sent before every 20 lines.
#pragma once

#include <string>

#include "common/dir_record.h"

namespace sola {

inline constexpr const char* LISTHEADING = " Msg# Stat Size  To     From   @BBS   Date/Time Title";

// The line of a record; the heading goes out first when count is a multiple
// of 20, and count then grows by one. Empty when the sysop ended the
// listing at the page pause (go false).
std::string LISTLINE(const DIRFILE& record, int& count, bool& go);

// The line alone, without heading or pause.
std::string LISTTEXT(const DIRFILE& record);

}  // namespace sola
