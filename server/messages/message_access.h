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
// The caller's callsign occurs in the configured sysop list.
bool ISSYSOP();
// Addressed to or sent by the caller.
bool OWNMAIL(std::string_view tocall, std::string_view fromcall);
// Private mail: addressed to or sent by the caller, or the console, or a sysop.
bool MAYSEE(const DIRFILE& record);
// Not killed (the console may read killed messages); private mail MAYSEE.
bool MAYREAD(const DIRFILE& record);

}  // namespace sola
