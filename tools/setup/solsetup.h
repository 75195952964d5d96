// The setup tool: prepares a new installation from an existing CONFIG.BBS.
// It makes the data and message directories, removes an old user file and
// writes a fresh message directory (two free seed records), next-number
// file and bulletin-identifier file, so that the server can start on them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/soladef.h"

namespace sola::solsetup {

inline constexpr const char* DATEZERO = "910101";
inline constexpr const char* TIMEZERO = "0000";

// The three values the tool takes from CONFIG.BBS.
struct SETUPVALUES {
    PATHNAME PATHDAT;
    PATHNAME PATHMSG;
    CALLSTR CALL;
};

// One line of CONFIG.BBS by the tool's own rules: the key is the first three
// characters (DAT, MSG, BBS, exact), the value starts at the fifth character
// with leading blanks and tabs removed; ";" starts a comment.
void CONFIGLINE(std::string_view line, SETUPVALUES& values);

// The bytes of the three files the tool writes.
std::string SEEDDIR(const CALLSTR& call);  // SOLA.DIR: two 280-byte records
std::string SEEDNUM();                     // SOLA.num
std::string SEEDBID(const CALLSTR& call);  // FWD.BID

// The whole program: arguments without the program name; the exit code.
int SOLSETUP(const std::vector<std::string>& args);

}  // namespace sola::solsetup
