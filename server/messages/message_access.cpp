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
