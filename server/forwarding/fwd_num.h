// How far each partner has been served: its FWD.NUM record, the number
// from which the next search for messages waiting for it starts, and the
// console's Y command that shows or sets it. None of these yields, so each
// read or rewrite of FWD.NUM is whole with respect to the other tasks.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/soladef.h"
#include "server/forwarding/fwd_partner.h"

namespace sola {

// At start-up: says on the console when FWD.NUM holds records that cannot
// be valid or an incomplete last record. No search matches such a record.
void CHECKFWDNUM();
// The 0-based record index of call in PATH_DAT FWD.NUM, or -1.
std::int32_t FWDNUMINDEX(std::string_view call);
// The partner's number without leading blanks; "0" without a record.
NUMSTR GETFWDNUM(const FWDPARTNER& partner);
// Rewrites the partner's record; a partner without one (or without
// FWD.NUM) gets a record appended, so its place is kept from now on.
// False, with errno set and the console told, when the write failed: the
// partner keeps its old number, and its messages are offered again.
// A partner without TAKESPRIVATE keeps its number as it is.
bool PUTFWDNUM(const FWDPARTNER& partner, std::string_view num);
// How the searches and the sessions move the partner's number: to num, but
// only up to just below a number that may still be filed after the search
// that led here passed it (LOWESTUNFILED), so that nothing filed late is
// left below the partner's number.
bool MOVEFWDNUM(const FWDPARTNER& partner, std::string_view num);
// The console's Y command; text is what follows the letter Y.
void FWDNUMCMD(std::string_view text);

}  // namespace sola
