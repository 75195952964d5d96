// The access rules of R, K and L. An empty caller matches nothing, so a
// message without addressee is nobody's private mail.
#include "server/messages/message_access.h"

#include "common/soladef.h"

namespace sola {

std::string CALLER() {
    return CONCALL[CN].str().substr(0, 6);
}

bool ISSYSOP() {
    const std::string caller = CALLER();
    return !caller.empty() && SYSOP.view().find(caller) != std::string_view::npos;
}

bool MAYSEE(const DIRFILE& record) {
    const std::string caller = CALLER();
    const bool own =
        !caller.empty() && (record.TOCALL.view() == caller || record.FROMCALL.view() == caller);
    return own || CN == 0 || ISSYSOP();
}

bool MAYREAD(const DIRFILE& record) {
    if (record.KILLFLAG && CN != 0) return false;
    return record.SETBOARD != 'P' || MAYSEE(record);
}

}  // namespace sola
