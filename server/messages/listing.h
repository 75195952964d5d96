// The L command. After upper-casing, the argument is one of
//   " "          the current board (normal mode) or all boards, new ones
//   letter       that board (normal mode; all boards in expert mode), new ones
//   "L n"        the n newest messages
//   "P"          the caller's unread private mail
//   " a b"       the numbers from the larger of a, b down to the smaller
// followed by any filters " < " author, " > " addressee, " ! " subject,
// " @ " destination BBS, " $ " bulletin identifier, each with one word.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/dir_record.h"

namespace sola {

enum class LISTFORM { NEW, BOARD, COUNT, PRIVATE, RANGE };

struct LISTFILTER {
    char key = 0;  // '<', '>', '!', '@' or '$'
    std::string word;
};

struct LISTARGS {
    LISTFORM form = LISTFORM::NEW;
    char board = 0;                     // BOARD: the letter
    int count = 0;                      // COUNT
    std::int32_t upper = 0, lower = 0;  // RANGE, upper >= lower
    std::vector<LISTFILTER> filters;
};

// false: "*** Syntax Error".
bool LISTPARSE(std::string_view argument, LISTARGS& args);

// Whether a record is shown for the listing of board (0: every board).
bool LISTMATCH(const DIRFILE& record, const LISTARGS& args, char board);

// argument: the text after "L" as typed (a single blank for L alone).
void LISTMAIL(std::string_view argument);

}  // namespace sola
