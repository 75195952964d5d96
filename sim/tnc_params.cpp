// The command-word table of the simulated TNC.
#include "sim/tnc_params.h"

#include <algorithm>
#include <array>

#include "sim/ascii.h"

namespace sola::sim {

namespace {

// Ranges as TAPR's TNC-2 firmware takes them; a character parameter is a byte.
constexpr long BYTE = 0xFF;
// Upper limit shared by the timer and period words; a larger entry is stored as 250.
constexpr long TIMER = 250;

// Each row holds the name, the fewest letters accepted, the kind, the initial value and, for
// numbers and periods, the range. Order matters because the first match wins: "DA" is DAYTIME and
// "DAYS" reaches DAYSTAMP. RESTART and RESET must be typed in full, so "RES" matches nothing.
constexpr std::array<WordInfo, 50> WORDS{{
    {"CONNECT", 1, Word::Connect, ""},
    {"DISCONNECT", 1, Word::Disconnect, ""},
    {"CONVERSE", 4, Word::Converse, ""},
    {"K", 1, Word::Converse, ""},
    {"TRANS", 1, Word::Trans, ""},
    {"RESTART", 7, Word::Restart, ""},
    {"RESET", 5, Word::Reset, ""},
    {"DAYTIME", 2, Word::Daytime, ""},
    {"BTEXT", 2, Word::Btext, ""},
    {"MYCALL", 2, Word::Mycall, ""},
    {"AUTOLF", 2, Word::Bool, "ON"},
    {"BEACON", 1, Word::Period, "EVERY 0", 0, TIMER},
    {"CONOK", 4, Word::Bool, "ON"},
    {"CONMODE", 4, Word::Text, "CONVERS"},
    {"CONSTAMP", 4, Word::Bool, "OFF"},
    {"CMDTIME", 2, Word::Number, "1", 0, TIMER},
    {"CANLINE", 2, Word::Number, "$18", 0, BYTE},
    {"COMMAND", 3, Word::Number, "$03", 0, BYTE},
    {"CHECK", 2, Word::Number, "30", 0, TIMER},
    {"CR", 2, Word::Bool, "ON"},
    {"DAYSTAMP", 4, Word::Bool, "OFF"},
    {"DIGIPEAT", 3, Word::Bool, "ON"},
    {"DWAIT", 2, Word::Number, "16", 0, TIMER},
    {"ECHO", 1, Word::Bool, "ON"},
    {"FRACK", 2, Word::Number, "3", 1, 15},
    {"FLOW", 1, Word::Bool, "ON"},
    {"HEADERLN", 2, Word::Bool, "OFF"},
    {"HID", 2, Word::Bool, "OFF"},
    {"LFADD", 2, Word::Bool, "OFF"},
    {"MONITOR", 1, Word::Bool, "ON"},
    {"MYALIAS", 3, Word::Text, ""},
    {"MALL", 2, Word::Bool, "ON"},
    {"MAXFRAME", 3, Word::Number, "4", 1, 7},
    {"MCON", 2, Word::Bool, "OFF"},
    {"MRPT", 2, Word::Bool, "ON"},
    {"NEWMODE", 2, Word::Bool, "ON"},
    {"NOMODE", 2, Word::Bool, "OFF"},
    {"PACLEN", 1, Word::Number, "128", 0, 255},
    {"PACTIME", 4, Word::Period, "AFTER 10", 0, TIMER},
    {"PASS", 3, Word::Number, "$16", 0, BYTE},
    {"PERSIST", 2, Word::Number, "63", 0, 255},
    {"RETRY", 3, Word::Number, "10", 0, 15},
    {"RESPTIME", 4, Word::Number, "5", 0, TIMER},
    {"SENDPAC", 2, Word::Number, "$0D", 0, BYTE},
    {"SLOTTIME", 2, Word::Number, "3", 0, TIMER},
    {"TXDELAY", 2, Word::Number, "33", 0, 120},
    {"UNPROTO", 1, Word::Text, "CQ"},
    {"USERS", 2, Word::Number, "1", 0, 16},
    {"XFLOW", 1, Word::Bool, "ON"},
    {"8BITCONV", 2, Word::Bool, "OFF"},
}};

}  // namespace

// The result points into the constant table, so it stays valid and must not be freed.
const WordInfo* find_word(std::string_view text) {
    const std::string w = upper_ascii(text);
    const std::string_view word = w;
    for (const WordInfo& info : WORDS) {
        const std::string_view name = info.name;
        // The typed word must be a prefix of the name and long enough: "CON" finds CONNECT, "CONV"
        // finds CONVERSE, and "CONNECTX" finds nothing. Empty text cannot match, since every row
        // asks for at least one letter.
        if (word.size() >= info.shortest && name.starts_with(word)) return &info;
    }
    return nullptr;
}

// Needs lo to be no greater than hi, which std::clamp requires.
long clamp_to_range(const WordInfo& w, long n) {
    return std::clamp(n, w.lo, w.hi);
}

ParamValues default_params() {
    ParamValues v;
    for (const WordInfo& info : WORDS) {
        // Only words that store a value get an entry. MYCALL and BTEXT are left out because the
        // TNC keeps them in members of their own.
        if (info.kind == Word::Bool || info.kind == Word::Number || info.kind == Word::Period ||
            info.kind == Word::Text) {
            v[info.name] = info.initial;
        }
    }
    return v;
}

}  // namespace sola::sim
