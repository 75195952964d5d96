// The access rules of R, K and L, and what a station may claim in what it
// posts. An empty caller matches nothing, so a message without addressee
// is nobody's private mail.
#include "server/messages/message_access.h"

#include "common/case.h"
#include "common/soladef.h"

namespace sola {

std::string CALLER() {
    return CONCALL[CN].str().substr(0, 6);
}

bool LISTEDSYSOP() {
    const std::string caller = CALLER();
    if (caller.empty()) return false;
    const std::string list = UPPERCASE(SYSOP.view());
    std::string_view rest = list;
    while (!rest.empty()) {
        const std::size_t blank = rest.find_first_of(" \t");
        std::string_view word = rest.substr(0, blank);
        word = word.substr(0, word.find('-'));
        if (word == caller) return true;
        if (blank == std::string_view::npos) break;
        rest.remove_prefix(blank + 1);
    }
    return false;
}

bool ISSYSOP() {
    // The console is the sysop's own keyboard, whatever callsign it uses:
    // SYS need not (and should not) name the BBS's callsign for it.
    // The flag first: the listings ask for every message they pass.
    return CN == 0 || (SYSOPPROVEN[CN] && LISTEDSYSOP());
}

bool MAYROUTE() {
    return CN == 0 || PARTNERCALLER[CN] || FWDRECV[CN];
}

bool OWNMAIL(std::string_view tocall, std::string_view fromcall) {
    const std::string caller = CALLER();
    return !caller.empty() && (tocall == caller || fromcall == caller);
}

bool MAYSEE(const DIRFILE& record) {
    return OWNMAIL(record.TOCALL, record.FROMCALL) || CN == 0 || ISSYSOP();
}

bool MAYREAD(const DIRFILE& record) {
    if (record.KILLFLAG && CN != 0) return false;
    return record.SETBOARD != 'P' || MAYSEE(record);
}

}  // namespace sola
