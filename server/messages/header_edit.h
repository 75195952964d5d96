// The console's E command: the sysop changes a stored message's addressee,
// destination BBS, location, forwarding path, hold mark and kill mark.
// Only the directory record changes; the message file stays as it is.
#pragma once

#include <string_view>

#include "common/dir_record.h"

namespace sola {

// One edit line (upper-cased): "T call", "B bbs", "L location", "C text"
// (its first occurrence leaves FWDPATH), "H" and "K" toggle the hold and
// kill marks. False for "Q" or an empty line, which end the editing.
bool EDITCOMMAND(DIRFILE& record, std::string_view line);

// argument: the text after "E", naming the message number.
void EDITMAIL(std::string_view argument);

}  // namespace sola
