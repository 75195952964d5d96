// Who may see and read which message: private mail belongs to its author
// and addressee (and the console and the sysops); killed messages are
// hidden on the radio ports.
#pragma once

#include <string>
#include <string_view>

#include "common/dir_record.h"

namespace sola {

// The running task's caller, without SSID.
std::string CALLER();
// The caller's callsign is one of the blank-separated callsigns of SYS
// (SSIDs there are not part of the match).
bool LISTEDSYSOP();
// The sysop's rights: at the console always; on a radio port LISTEDSYSOP
// and the sysop challenge answered in this session (SYSOPPROVEN).
bool ISSYSOP();
// The station may name another author (" < ") and give routing lines that
// set where a message came from: the console, a partner, and a station
// taken as a BBS by its identifier (only partners, unless FWDFROM ANY).
bool MAYROUTE();
// Addressed to or sent by the caller.
bool OWNMAIL(std::string_view tocall, std::string_view fromcall);
// Private mail: addressed to or sent by the caller, or the console, or a sysop.
bool MAYSEE(const DIRFILE& record);
// Not killed (the console may read killed messages); private mail MAYSEE.
bool MAYREAD(const DIRFILE& record);

}  // namespace sola
