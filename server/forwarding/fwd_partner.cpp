// FWD.MB, one section per partner, each closed by a line "***EOF". Every
// line is upper-cased first; its first character says what it is:
//
//   F, M, W  the partner line, fixed columns (from 1):
//              1 mode (M: send lines only, F/W: batch), 2 port digit,
//              4-5 first hour, 6-7 last hour, 9-14 callsign
//   C, X     a connect step "C "/"X " + the line from column 3
//   D        a connect step given literally: the line from column 3
//   R        the answer that completes the step before it: from column 3
//   @, $     routing entries on the destination BBS   -> ATLIST
//   #, *     routing entries on the addressee         -> CALLLIST
//   other    ignored (comments, empty lines)
#include "server/forwarding/fwd_partner.h"

#include <string>
#include <vector>

#include "common/callsign.h"
#include "common/case.h"
#include "common/dates.h"
#include "common/numbers.h"
#include "platform/text_lines.h"
#include "server/core/scheduler.h"
#include "server/messages/message_file.h"
#include "server/tnc/channel_routines.h"

namespace sola {
namespace {

constexpr std::string_view SECTIONEND = "***EOF";

std::string from_third(std::string_view line) {
    return std::string(line.size() > 2 ? line.substr(2) : std::string_view());
}

std::string_view columns(std::string_view line, std::size_t from, std::size_t count) {
    return from < line.size() ? line.substr(from, count) : std::string_view();
}

// One upper-cased line of a section into the partner. steps counts the
// complete steps; a step beyond the sixth only sets extra.
void store_line(FWDPARTNER& p, std::string_view line, int& steps, bool& has_partner, bool& extra) {
    if (line.empty()) return;
    switch (line[0]) {
        case 'F':
        case 'M':
        case 'W':
            has_partner = true;
            p.FBBMODE = line[0] != 'M';
            p.FWDPORT = line.size() > 1 ? static_cast<std::uint8_t>(line[1] - '0') : 0;
            p.STARTHOUR = columns(line, 3, 2);
            p.ENDHOUR = columns(line, 5, 2);
            p.PARTNERCALL = MAKEUPCALLSIGN(columns(line, 8, 6));
            break;
        case 'C':
        case 'X':
        case 'D': {
            if (steps >= MAXSTEPS) {
                extra = true;
                break;
            }
            const std::string rest = from_third(line);
            p.CONSTEP[steps] = line[0] == 'D' ? rest : std::string(1, line[0]) + " " + rest;
            break;
        }
        case 'R':
            if (steps >= MAXSTEPS) {
                extra = true;
                break;
            }
            p.CONREPLY[steps] = from_third(line);
            ++steps;
            break;
        case '@':
        case '$':
            p.ATLIST = p.ATLIST + line;
            break;
        case '#':
        case '*':
            p.CALLLIST = p.CALLLIST + line;
            break;
        default:
            break;
    }
}

int number_or_zero(std::string_view text) {
    std::int32_t v = 0;
    return parse_decimal(text, v) ? v : 0;
}

}  // namespace

void READFWDMB(FWDPARTNER& partner, int& n) {
    partner = FWDPARTNER{};
    const std::string path = PATH_DAT + FWD_MB;
    if (n < 1 || !FILEEXIST(path)) {
        n = -1;
        return;
    }
    platform::TextLines file(path);
    if (!file.is_open()) {
        n = -1;
        return;
    }
    // Sections are counted with the same upper-cased test that closes them,
    // so a closing line written in small letters cannot shift the count.
    int section = 1;
    std::string raw;
    while (section < n && file.next(raw))
        if (UPPERCASE(raw) == SECTIONEND) ++section;
    if (section < n) {
        n = -1;
        return;
    }
    for (;;) {
        const FWDMBSECTION s =
            READFWDMBSECTION([&file](std::string& line) { return file.next(line); });
        WAITTENTHS(1);
        if (s.has_partner) {
            if (s.extra)
                CRTOUTLN("FWD.MB " + s.partner.PARTNERCALL +
                             ": more than 6 connect steps, the rest ignored",
                         RED);
            partner = s.partner;
            // A last section without its closing line is used too; the
            // next call then finds no section n + 1.
            ++n;
            return;
        }
        if (!s.closed) {
            n = -1;
            return;
        }
        ++n;  // a section without a partner line is passed over
    }
}

FWDMBSECTION READFWDMBSECTION(const std::function<bool(std::string&)>& next) {
    FWDMBSECTION s;
    int steps = 0;
    std::string raw;
    while (next(raw)) {
        const std::string line = UPPERCASE(raw);
        if (line == SECTIONEND) {
            s.closed = true;
            break;
        }
        store_line(s.partner, line, steps, s.has_partner, s.extra);
    }
    s.partner.LASTSTEP = static_cast<std::int16_t>(steps - 1);
    return s;
}

bool INLIST(std::string_view s, std::string_view list) {
    return list.find(s.substr(0, 9)) != std::string_view::npos;
}

bool INHOURWINDOW(std::string_view starthour, std::string_view endhour, int hour) {
    const int s = number_or_zero(starthour);
    const int e = number_or_zero(endhour);
    if (s == 25 && e == 25) return false;
    if (s <= e) return s <= hour && hour <= e;
    return hour >= s || hour <= e;
}

bool INFWDTIME(const FWDPARTNER& partner) {
    return INHOURWINDOW(partner.STARTHOUR, partner.ENDHOUR,
                        number_or_zero(std::string_view(NOWSTR()).substr(0, 2)));
}

namespace {

// The tests of ISFWDMSG on the fields that the message index holds too.
// Private mail its addressee has read stays here, except mail to SYSOP.
bool delivered_here(char board, bool read, std::string_view tocall) {
    const bool priv = board == 'P';
    return priv && read && CHECKCALLSIGN(tocall) && tocall != "SYSOP";
}

bool routed_to(char board, std::string_view tocall, std::string_view tobbs,
               const FWDPARTNER& partner) {
    const bool priv = board == 'P';
    const std::string_view at = partner.ATLIST;
    const std::string_view calls = partner.CALLLIST;
    const bool refused_call = INLIST("*" + std::string(tocall), calls);
    if ((!priv && INLIST("@BULL", at)) || (priv && INLIST("@MAIL", at)))
        return !(INLIST("$" + std::string(tobbs), at) || refused_call);
    return (INLIST("@" + std::string(tobbs), at) || INLIST("#" + std::string(tocall), calls)) &&
           !refused_call;
}

}  // namespace

bool ISFWDMSG(const DIRFILE& dir, const FWDPARTNER& partner) {
    const std::string pc = MAKEUPCALLSIGN(partner.PARTNERCALL);
    const bool usable = !dir.KILLFLAG && dir.DUSE && dir.SMARK1 == 0;
    const bool wanted = dir.FWDFLAG || INLIST("#" + dir.TOCALL, partner.CALLLIST) ||
                        INLIST("@" + pc, partner.ATLIST);
    const bool not_been_there = dir.FWDPATH.view().find(pc) == std::string_view::npos;
    return (dir.SETBOARD != 'P' || partner.TAKESPRIVATE) &&
           !delivered_here(dir.SETBOARD, dir.READFLAG, dir.TOCALL) && usable && wanted &&
           routed_to(dir.SETBOARD, dir.TOCALL, dir.TOBBS, partner) && not_been_there;
}

bool MAYBEFWDMSG(const DIRNODE& entry, const FWDPARTNER& partner) {
    return LIVE(entry) && (entry.FBOARD != 'P' || partner.TAKESPRIVATE) &&
           !delivered_here(entry.FBOARD, entry.FREAD, entry.FTO) &&
           routed_to(entry.FBOARD, entry.FTO, entry.FTOBBS, partner);
}

}  // namespace sola
