// CONFIG.BBS: the settings of the shared definitions, read once at
// start-up, and the message directories MSG0 to MSG9 made where missing.
#pragma once

#include <string_view>

namespace sola {

inline constexpr const char* CONFIGFILE = "CONFIG.BBS";

// Sets the defaults, reads CONFIG.BBS from the working directory and makes
// the missing message directories. False when CONFIG.BBS cannot be opened
// (the defaults stay, the directories are not looked at). A directory that
// can be neither entered nor made ends the program with the file-error line.
bool BBSSETUP();

// The offset from UTC for routing lines, in minutes, in force at a local
// date and time (YYMMDD, HHMM): UTCOFFSET when CONFIG.BBS gives it, else
// the host zone's at that moment, so that a message that came before a
// change to or from daylight saving time keeps the UTC of its arrival.
// 0 for a stamp that names no time (its shift fails anyway).
int UTCOFFSETATLOCAL(std::string_view date, std::string_view time);
// The same, in force at a UTC date and time.
int UTCOFFSETATUTC(std::string_view date, std::string_view time);

// The defaults BBSSETUP starts from.
void SETUPDEFAULTS();
// One line of CONFIG.BBS applied to the settings.
void SETUPLINE(std::string_view line);
// MSG0 .. MSG9 under PATH_MSG, made where missing.
void MAKEMSGDIRS();

}  // namespace sola
