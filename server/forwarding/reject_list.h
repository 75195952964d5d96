// The reject and accept lists that screen batch proposals: sola.rej (refuse
// what matches) or sola.nec (take only what matches), read once at start-up
// from the data directory.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/dir_record.h"
#include "common/shortstr.h"

namespace sola {

// One entry: its kind letter (B, T, F or S) and its value.
struct REJ {
    char SW = 0;
    ShortStr<6> BSTR;
};

// 0: no list, 1: sola.rej, 2: sola.nec (wins when both exist).
inline std::uint8_t REJECTMODE = 0;
// The entries, in file order (the order does not matter).
inline std::vector<REJ> REJECTDATA;

void LOADREJECT();
// The entry of one line of the list file.
REJ REJECTOFLINE(std::string_view line);
// True when the list lets the proposal through.
bool REJECTCHECK(const DIRFILE& proposal);

}  // namespace sola
