// LISTMAIL walks numbers from the newest down: in normal mode (and for
// private mail) the numbers of one board from its board list, otherwise
// every number from the highest. Each number costs a directory read, and
// the walk yields at every number so that other ports keep their pace.
#include "server/messages/listing.h"

#include <array>

#include "common/case.h"
#include "common/console.h"
#include "common/numbers.h"
#include "common/soladef.h"
#include "common/stamps.h"
#include "common/texts.h"
#include "server/core/scheduler.h"
#include "server/messages/board_summaries.h"
#include "server/messages/list_line.h"
#include "server/messages/message_access.h"
#include "server/messages/message_index.h"
#include "server/messages/message_number.h"
#include "server/tnc/channel_routines.h"
#include "server/tnc/line_protocol.h"

namespace sola {
namespace {

// Each keyword is three bytes, blank, key, blank; LISTPARSE takes the key at offset 1 and starts
// the filter word at offset 3, so another length would break it.
constexpr std::array<const char*, 5> KEYWORDS = {" < ", " > ", " ! ", " @ ", " $ "};
constexpr std::size_t FILTERWORDMAX = 16;
constexpr char CTRLC = 0x03;
constexpr char CTRLS = 0x13;

// Runs of blanks count as one separator. The results are views into s, so the string behind s must
// outlive them.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < s.size()) {
        const std::size_t b = s.find_first_not_of(' ', at);
        if (b == std::string_view::npos) break;
        const std::size_t e = std::min(s.find(' ', b), s.size());
        out.push_back(s.substr(b, e - b));
        at = e;
    }
    return out;
}

bool number(std::string_view w, std::int32_t& v) {
    return parse_decimal(w, v, 0);
}

// An empty word is found in every field, so a filter typed without a word lets all records
// through.
bool has(std::string_view field, const std::string& word) {
    return field.find(word) != std::string_view::npos;
}

bool filterpasses(const DIRFILE& r, const LISTFILTER& f) {
    switch (f.key) {
        case '<':
            return has(r.FROMCALL.view(), f.word);
        case '>':
            return has(r.TOCALL.view(), f.word);
        case '!':
            // The filter word was upper-cased by LISTPARSE, so the subject must be too; the other
            // fields are compared as stored.
            return has(UPPERCASE(r.SUBJECT.view()), f.word);
        case '@':
            return has(r.TOBBS.view(), f.word);
        default:
            return has(r.MAILBID.view(), f.word);
    }
}

// Ctrl-S at the console (page pauses off) holds the listing until another
// key; Ctrl-C during the hold ends it.
bool consolecancel() {
    // The order matters: READKEY is reached only at the console, with page pauses off and a key
    // already waiting.
    if (CN != 0 || MORE || !KEYPRESSED() || READKEY() != CTRLS) return false;
    while (!KEYPRESSED()) {
        WAITING();
        NEXTTASK();
    }
    return READKEY() == CTRLC;
}

}  // namespace

bool LISTPARSE(std::string_view argument, LISTARGS& args) {
    args = {};
    const std::string arg = UPPERCASE(argument);

    // Filters: from the first keyword on.
    std::size_t first = arg.size();
    // A keyword that does not occur gives npos, the largest value, so first stays at arg.size()
    // when there is no filter at all.
    for (const char* k : KEYWORDS) first = std::min(first, arg.find(k));
    // A filter character without a blank on both sides is a syntax error when no complete keyword
    // occurs, as in "A <JA1".
    if (first == arg.size() && arg.find_first_of("<>@!$") != std::string::npos) return false;
    for (std::size_t at = first; at < arg.size();) {
        std::size_t next = arg.size();
        // For " < JA1 > QST" the first pass has at 0 and next 6, which gives key '<' and word
        // "JA1"; the second starts at 6 and gives '>' and "QST". The blank after a word is also
        // the first byte of the next keyword.
        for (const char* k : KEYWORDS) next = std::min(next, arg.find(k, at + 1));
        const auto w = words(std::string_view(arg).substr(at + 3, next - at - 3));
        LISTFILTER f;
        f.key = arg[at + 1];
        if (!w.empty()) f.word = std::string(w[0].substr(0, FILTERWORDMAX));
        args.filters.push_back(f);
        at = next;
    }
    const std::string_view base = std::string_view(arg).substr(0, first);
    const auto w = words(base);

    // The base is empty when the argument starts with a filter, as " < JA1" does; the form then
    // stays NEW and the filters still apply.
    if (base.empty() || base[0] == ' ') {
        if (w.empty()) return true;  // the new messages
        std::int32_t a = 0, b = 0;
        if (w.size() != 2 || !number(w[0], a) || !number(w[1], b)) return false;
        args.form = LISTFORM::RANGE;
        args.upper = std::max(a, b);
        args.lower = std::max(std::min(a, b), MINIMAMNUMBER);
        return true;
    }
    if (base[0] == 'L') {
        if (base.size() < 2 || base[1] != ' ') return false;
        std::int32_t n = 0;
        // With no filter the count must stand alone; a count of 0 or none
        // would never count down to its end and list everything.
        if (w.size() < 2 || (w.size() > 2 && args.filters.empty()) || !number(w[1], n) || n < 1)
            return false;
        args.form = LISTFORM::COUNT;
        args.count = n;
        return true;
    }
    if (base[0] == 'P') {
        args.form = LISTFORM::PRIVATE;
        return true;
    }
    // 'L' and 'P' were taken above as count and private mail, so neither gets here as a board
    // letter. Only the first character chooses the board.
    if (base[0] < 'A' || base[0] > 'Z') return false;
    args.form = LISTFORM::BOARD;
    args.board = base[0];
    return true;
}

bool LISTMATCH(const DIRFILE& r, const LISTARGS& args, char board) {
    if (!r.DUSE) return false;
    // An 'f' in FWDPATH is what the listing shows as forwarded; such mail is left out here just as
    // read mail is.
    if (args.form == LISTFORM::PRIVATE &&
        (r.READFLAG || r.FWDPATH.view().find('f') != std::string_view::npos))
        return false;
    if (r.KILLFLAG && !ISSYSOP()) return false;
    if (board != 0 && r.SETBOARD != board) return false;
    // This also guards walks over all boards, where board is 0 and the test before it lets private
    // mail through.
    if (r.SETBOARD == 'P' && !OWNMAIL(r.TOCALL, r.FROMCALL) && !ISSYSOP()) return false;
    // Filters are joined by "and": a record must pass each one, including two with the same key.
    for (const LISTFILTER& f : args.filters)
        if (!filterpasses(r, f)) return false;
    return true;
}

void LISTMAIL(std::string_view argument) {
    LISTARGS args;
    if (!LISTPARSE(argument, args)) {
        SENDLINE(SYNTAXERROR);
        return;
    }
    const bool range = args.form == LISTFORM::RANGE;
    const bool newonly = args.form == LISTFORM::NEW || args.form == LISTFORM::BOARD;
    char board = 0;
    if (args.form == LISTFORM::PRIVATE)
        board = 'P';
    else if (COMMODE[CN] == NOMALMODE)
        board = args.form == LISTFORM::BOARD ? args.board : CURRENTBOARD[CN];

    std::vector<std::string> list;
    std::size_t next = 0;
    std::string number;
    if (board != 0) {
        list = BOARDLIST(board);
        std::int32_t v = 0;
        // The list runs from the highest number down, so the numbers above the range are all at
        // its front; the main loop checks only the lower end.
        while (range && next < list.size() && parse_decimal(list[next], v) && v > args.upper)
            ++next;
    } else {
        // Starting no higher than the highest live number saves a directory read for each unused
        // number: a range from 99999 with the highest at 1200 starts at 1200.
        number = std::to_string(range ? std::min(args.upper, MAXIMAMNUMBER) : MAXIMAMNUMBER);
    }

    int count = 0;
    int left = args.count;
    bool go = true;
    bool listed = false;
    for (;;) {
        if (board != 0) {
            if (next >= list.size()) break;
            number = list[next++];
        }
        std::int32_t v = 0;
        parse_decimal(number, v);
        // The "0" that closes a board list ends the walk here.
        if (v == 0 || (range && v < args.lower)) break;
        NEXTTASK();
        DIRFILE record;
        const bool found = READDIR(number, record);
        // Tested before LISTMATCH, so the first record older than the last login ends the walk
        // even if it would not be shown.
        if (newonly && found &&
            STAMPBEFORE(record.RDATE + record.RTIME.view(), LASTLOGIN[CN].view()))
            break;
        if (found && LISTMATCH(record, args, board)) {
            const std::string line = LISTLINE(record, count, go);
            if (!go) break;
            SENDLINE(line);
            listed = true;
            // Only lines sent count, so "L 5" with a filter goes on until five records have
            // matched.
            if (args.form == LISTFORM::COUNT && --left == 0) break;
        } else {
            NEXTTASK();
        }
        if (consolecancel() || !LINKON()) break;
        if (board == 0) {
            // Checked before counting down, so the walk ends at the lowest live number.
            if (v <= MINIMAMNUMBER) break;
            number = DECNUMBER(number);
        }
    }
    if (!listed)
        SENDLINE(args.form == LISTFORM::PRIVATE ? TEXT(T::LIST_NO_UNREAD)
                                                : TEXT(T::LIST_NOT_FOUND));
}

}  // namespace sola
