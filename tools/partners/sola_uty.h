// The partner registration tool: records forwarding partners in FWD.NUM,
// each with the message number from which forwarding to it starts (the
// number SOLA.NUM holds when it is registered, so that the messages already
// on the BBS are not offered to it). It lists the partners before and after
// and asks for callsigns one per line until an empty line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/fwdnum_record.h"
#include "common/soladef.h"

namespace sola::uty {

// The DAT value of CONFIG.BBS by the tool's rules: the first line whose first
// three characters, upper-cased, are DAT; its value follows the first tab
// (the first blank when there is none) and the blanks and tabs after it, and
// is upper case. False when the line is no DAT line.
bool DATLINE(std::string_view line, std::string& value);

// Every record of FWD.NUM at path, in file order (none when it is missing).
std::vector<LAST> READFWDNUM(std::string_view path);

// The callsign of a record from an answer: blanks at either end removed,
// cut before the first "-".
CALLSTR CLEANCALL(std::string_view answer);

// The first number in the text of SOLA.NUM (blanks and line ends before it
// skipped); false when there is none that fits the 5 positions of NUM.
bool FIRSTNUMBER(std::string_view text, std::int32_t& value);

// The whole program: arguments without the program name; the exit code.
int SOLA_UTY(const std::vector<std::string>& args);

}  // namespace sola::uty
