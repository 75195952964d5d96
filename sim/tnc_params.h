// The TNC-2 command words the simulator knows: actions (connect, converse,
// restart, ...) and parameters with their ROM defaults. A word may be
// abbreviated down to its shortest accepted form, as on a TNC-2 ("C" for
// CONNECT, "CONO" for CONOK, "DA" for DAYTIME); the table is searched in
// order, so a shorter abbreviation goes to the earlier word.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace sola::sim {

enum class Word {
    Connect,
    Disconnect,
    Converse,
    Trans,
    Restart,
    Reset,
    Daytime,
    Btext,
    Mycall,
    Bool,    // a parameter that is ON or OFF
    Number,  // a decimal number, or $hex
    Period,  // EVERY n or AFTER n, in units of 10 s (BEACON) or 100 ms (PACTIME)
    Text,    // a parameter that keeps its argument as written
};

struct WordInfo {
    const char* name;
    std::size_t shortest;
    Word kind;
    const char* initial;  // the ROM default of a parameter
    // The TNC-2 range of a number or a period; a value beyond it is taken
    // as the nearest end, so that no setting can run a timer wild.
    long lo = 0;
    long hi = 0;
};

// n kept within the word's range.
long clamp_to_range(const WordInfo& w, long n);

// The command word the text (any case) stands for, or nullptr.
const WordInfo* find_word(std::string_view text);

// Parameters, keyed by full name, holding their shown form ("ON", "4",
// "$16", "EVERY 0").
using ParamValues = std::map<std::string, std::string>;

ParamValues default_params();

}  // namespace sola::sim
