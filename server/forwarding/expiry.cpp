// Deletion lines of CONFIG.BBS, read by the housekeeping itself:
//   <board letter>DEL <days>   messages of the board older than that go
//   BIDDEL <days>              identifiers older than that are purged
// Keys are upper-cased and must be followed by a blank or tab, so that a
// BIDDEL line is never taken for board D. A board line without a usable
// number keeps its messages; without a BIDDEL line identifiers are kept 30
// days. Every month counts as 30 days, as the system always counted.
#include "server/forwarding/expiry.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "common/case.h"
#include "common/console.h"
#include "common/dates.h"
#include "common/numbers.h"
#include "common/stamps.h"
#include "common/texts.h"
#include "platform/files.h"
#include "platform/replace_file.h"
#include "platform/text_lines.h"
#include "server/core/config.h"
#include "server/core/scheduler.h"
#include "server/messages/bid_store.h"
#include "server/messages/message_file.h"
#include "server/messages/message_index.h"

namespace sola {

namespace {

constexpr int BIDDAYS = 30;

std::string datpath(std::string_view name) {
    return PATH_DAT + name;
}

void refreshfree() {
    DFREE = platform::free_bytes(platform::host_path(PATH_DAT));
}

// The key of a deletion line ("BDEL", "BIDDEL") and its days text, or
// false when the line is none.
bool deletionline(std::string_view line, std::string& key, std::string_view& days) {
    const auto gap = line.find_first_of(" \t");
    if (gap == std::string_view::npos) return false;
    key = UPPERCASE(line.substr(0, gap));
    const bool board = key.size() == 4 && key[0] >= 'A' && key[0] <= 'Z' &&
                       std::string_view(key).substr(1) == "DEL";
    if (!board && key != "BIDDEL") return false;
    days = line.substr(gap);
    return true;
}

// A days value: digits, blanks and tabs around them allowed.
bool daysvalue(std::string_view text, int& days) {
    const auto b = text.find_first_not_of(" \t");
    if (b == std::string_view::npos) return false;
    const auto e = text.find_last_not_of(" \t");
    std::int32_t v = 0;
    if (!parse_decimal(text.substr(b, e - b + 1), v, 0)) return false;
    days = v;
    return true;
}

// The days of the first deletion line with this key.
bool configdays(std::string_view wanted, int& days) {
    platform::TextLines in(CONFIGFILE);
    std::string line, key;
    std::string_view text;
    while (in.next(line))
        if (deletionline(line, key, text) && key == wanted) return daysvalue(text, days);
    return false;
}

// DATEBACK wraps its two-digit year; a period reaching before 1990, the
// oldest date a stamp can show, keeps everything instead.
std::string dateback(const std::string& today, int days) {
    std::int32_t yy = 0, mm = 0, dd = 0;
    parse_decimal(today.substr(0, 2), yy);
    parse_decimal(today.substr(2, 2), mm);
    parse_decimal(today.substr(4, 2), dd);
    const long long borrow = dd - days < 1 ? (static_cast<long long>(days) - dd + 30) / 30 : 0;
    if (static_cast<long long>(STAMPYEAR(yy)) * 12 + (mm - 1) - borrow < 1990LL * 12)
        return "900101";
    return DATEBACK(today, days);
}

void say(std::string_view line, int colour = WHITE) {
    if (!QUIETCONSOLE()) return;
    TEXTCOLOR(colour);
    WRITELN(line);
    if (colour != WHITE) TEXTCOLOR(WHITE);
}

}  // namespace

bool NEWDAY() {
    const std::string today = TODAYSTR();
    if (LASTDATE.view() == today) return false;
    LASTDATE = today;
    return true;
}

std::string DELBOARDS() {
    std::string boards;
    platform::TextLines in(CONFIGFILE);
    std::string line, key;
    std::string_view days;
    while (in.next(line))
        if (deletionline(line, key, days) && key != "BIDDEL" &&
            boards.find(key[0]) == std::string::npos)
            boards += key[0];
    return boards;
}

std::string CUTOFFDATE(char board) {
    int days = 0;
    if (board == '@') {
        if (!configdays("BIDDEL", days)) days = BIDDAYS;
    } else if (board < 'A' || board > 'Z' || !configdays(std::string(1, board) + "DEL", days)) {
        return {};
    }
    return dateback(TODAYSTR(), days);
}

std::int32_t LOWESTLIVE() {
    std::int32_t low = 99999;
    for (const DIRNODE& n : MSGINDEX) {
        std::int32_t v = 0;
        if (n.FUSE && parse_decimal(n.FNUMBER, v) && v < low) {
            low = v;
            NEXTTASK();
        }
    }
    return low;
}

bool QUIETCONSOLE() {
    for (const bool c : CONN)
        if (c) return false;
    return TEXTBANKNUMBER == 0;
}

void PURGEBIDS(const std::string& cutoff) {
    while (USERS > 0) {
        WAITING();
        NEXTTASK();
    }
    ISLOCKBIDFILE[0] = true;
    // No yield from here on: nothing else touches FWD.BID meanwhile.
    const std::string fwd = datpath(FWDBID), old = datpath("OLD.BID");
    platform::remove_file(old);
    if (platform::file_exists(fwd)) {
        // OLD.BID keeps the old list for as long as the purge runs.
        platform::link_file(fwd, old);
        std::string kept;
        {
            platform::TextLines in(fwd);
            std::string line;
            while (in.next(line)) {
                if (line.size() > 30) line.resize(30);
                if (!STAMPBEFORE(std::string_view(line).substr(0, 6), cutoff))
                    kept.append(line).append("\r\n");
            }
        }
        if (!platform::replace_file(fwd, kept)) {
            const int err = errno;
            say("FWD.BID: " + platform::find_path(fwd) + ": " + std::strerror(err) +
                    " (kept as it was)",
                RED);
        }
        platform::remove_file(old);
    }
    ISLOCKBIDFILE[0] = false;
    refreshfree();
}

void EXPIRE() {
    DELETEFLG = true;
    say(TEXT(T::EXPIRE_START));
    const std::string boards = DELBOARDS();
    NEXTTASK();
    std::string cutoffs[26];
    for (const char b : boards) {
        cutoffs[BOARDINDEX(b)] = CUTOFFDATE(b);
        if (!cutoffs[BOARDINDEX(b)].empty())
            say("Msg[" + std::string(1, b) + TEXT(T::EXPIRE_BOARD_OF) + cutoffs[BOARDINDEX(b)] +
                TEXT(T::EXPIRE_BOARD_BEFORE));
    }

    for (auto it = MSGINDEX.begin(); it != MSGINDEX.end(); ++it) {
        while (USERS > 0) {  // never delete beside a session
            WAITING();
            NEXTTASK();
        }
        const DIRNODE& n = *it;
        bool expired = false;
        if (n.FBOARD >= 'A' && n.FBOARD <= 'Z') {
            const std::string& cut = cutoffs[BOARDINDEX(n.FBOARD)];
            expired = !cut.empty() && STAMPBEFORE(n.FWRITE.view().substr(0, 6), cut);
        }
        if (n.FUSE && (n.FKILL || expired)) {
            const NUMSTR number = n.FNUMBER;
            DIRFILE r;
            if (READDIR(number, r)) {
                r.KILLFLAG = true;
                r.DUSE = false;
                // A slot the disk would not free keeps its file, for the
                // next run to try again.
                if (!WRITEDIR(r, number)) {
                    NEXTTASK();
                    continue;
                }
                say("k: " + number + " " + std::string(1, r.SETBOARD) + " " + r.RDATE + " " +
                        r.TOCALL + "@" + r.TOBBS + "<" + r.FROMCALL + " " + r.SUBJECT,
                    YELLOW);
                if (FILEEXIST(r.FILEPATH)) {
                    platform::remove_file(r.FILEPATH);
                    refreshfree();
                }
            }
        }
        NEXTTASK();
    }

    const std::string c = CUTOFFDATE('@');
    say("FWD.BID(" + c + TEXT(T::EXPIRE_BID_UPDATING));
    PURGEBIDS(c);
    say(TEXT(T::EXPIRE_BID_DONE));
    DELETEFLG = false;
    MINIMAMNUMBER = LOWESTLIVE();
}

}  // namespace sola
