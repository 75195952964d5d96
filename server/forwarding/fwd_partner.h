// A forwarding partner as FWD.MB describes it: the port and hours it is
// called on, the connect script, and the routing lists that decide which
// messages go to it. The file is read afresh for every run and every
// partner that calls in, so a sysop's edit counts from the next one.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/dir_record.h"
#include "common/shortstr.h"
#include "common/soladef.h"
#include "server/messages/index_state.h"

namespace sola {

inline constexpr const char* FWD_MB = "FWD.MB";
inline constexpr int MAXSTEPS = 6;

struct FWDPARTNER {
    std::array<ShortStr<105>, MAXSTEPS> CONSTEP;   // the command of each connect step
    std::array<ShortStr<105>, MAXSTEPS> CONREPLY;  // the answer that completes it
    STRING255 ATLIST;                              // "@" and "$" lines, run together
    STRING255 CALLLIST;                            // "#" and "*" lines, run together
    ShortStr<2> STARTHOUR;
    ShortStr<2> ENDHOUR;
    CALLSTRSSID PARTNERCALL;
    bool FBBMODE = false;  // F or W: speaks the batch exchange
    std::uint8_t FWDPORT = 0;
    std::int16_t LASTSTEP = -1;  // the last complete connect step, -1 for none
    // Cleared for a caller that has the partner's callsign but is not shown
    // to be the partner: private mail is kept for the partner itself.
    bool TAKESPRIVATE = true;
};

// Reads section n (from 1) of PATH_DAT FWD.MB into partner. n becomes the
// number of the section after it, or -1 when there is no section n (no
// file, a read error, the end of the file). A section without a partner
// line is passed over as if it were not there.
void READFWDMB(FWDPARTNER& partner, int& n);

// One section as read: the partner its lines describe, whether it has a
// partner line, whether it gave more connect steps than fit, and whether
// it ended with its closing line rather than with the file.
struct FWDMBSECTION {
    FWDPARTNER partner;
    bool has_partner = false;
    bool extra = false;
    bool closed = false;
};
// Reads the lines of one section from next (false at the end of the file)
// up to and including its closing line.
FWDMBSECTION READFWDMBSECTION(const std::function<bool(std::string&)>& next);

// True when s, cut to 9 characters, occurs anywhere in list. The lists run
// their entries together, so a shorter callsign matches a longer entry.
bool INLIST(std::string_view s, std::string_view list);

// True when the hour of NOWSTR lies in the partner's window.
bool INFWDTIME(const FWDPARTNER& partner);
// The same for a given hour: the window rule itself.
bool INHOURWINDOW(std::string_view starthour, std::string_view endhour, int hour);

// True when the message is to be forwarded to the partner.
bool ISFWDMSG(const DIRFILE& dir, const FWDPARTNER& partner);
// What the message index alone can tell of ISFWDMSG: false when the entry's
// board, addressee, destination, read and killed marks already rule the
// message out, so that a search need not read its record.
bool MAYBEFWDMSG(const DIRNODE& entry, const FWDPARTNER& partner);

}  // namespace sola
