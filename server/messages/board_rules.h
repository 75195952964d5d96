// The board rules of PATH_DAT sola.dat: which board a bulletin goes to,
// chosen by its addressee or its destination BBS. One rule a line, at most
// 31 lines, upper-cased when read:
//   A ALL QST* *JA      board A for addressees ALL, QST..., ...JA
//   B @QB1SOL,@QB2XYZ   board B for bulletins to these BBSs
// The first character is the board (lines with 'P' or with no letter A to Z
// there are skipped), a "@" as the
// third makes it a BBS rule; "," counts as a blank. The last matching line
// wins.
#pragma once

#include <string>
#include <vector>

#include "common/soladef.h"

namespace sola {

struct BOARDRULE {
    char RULEBOARD = 0;
    bool BYBBS = false;
    ShortStr<40> RULETEXT;  // the line and a blank, "," made blanks; empty: no rule
};

inline constexpr std::size_t RULELINES = 31;

// The rules of sola.dat, read anew; false when it cannot be opened.
bool LOADRULES(std::vector<BOARDRULE>& rules);

// The rule of one line of sola.dat; an empty rule for a line that gives none.
BOARDRULE RULEOFLINE(std::string_view line);

// Whether a rule sends a message with this addressee and destination BBS
// to its board.
bool RULEMATCH(const BOARDRULE& rule, std::string_view tocall, std::string_view tobbs);

// Mode 1: the running task's last posted message (REMAKENUMBER); mode 3:
// every live message from the highest number down (the console's Ctrl-R),
// after which RELOCATEFLG is cleared. Private mail and killed messages
// keep their board.
void SETBOARDS(int mode);

}  // namespace sola
