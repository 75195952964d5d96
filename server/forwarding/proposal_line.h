// The lines of the batch exchange: the proposal line "FB ..." that offers
// one message, and the short lines that end a block ("F>"), say there is
// nothing more ("FF") or quit ("FQ"). Both sides of the exchange read and
// write them here, so the two directions cannot drift apart.
#pragma once

#include <string>
#include <string_view>

#include "common/dir_record.h"

namespace sola {

// The longest proposal line; longer ones are cut, on both sides.
inline constexpr std::size_t PROPOSALMAX = 66;

// "FB " + kind + " " + FROMCALL + " " + TOBBS + LOCATION + " " + TOCALL +
// " " + MAILBID + " " + size, kind P for private mail and B otherwise.
std::string PROPOSALLINE(const DIRFILE& record);

// Fills SETBOARD, FROMCALL, TOBBS, LOCATION, TOCALL, MAILBID and SIZE from
// a proposal line; the other fields are left as they are.
void PARSEPROPOSAL(std::string_view line, DIRFILE& record);

// What a line of the offering side is, by its second character.
enum class PROPOSALKIND { PROPOSAL, ENDOFBLOCK, NOMORE, QUIT };
PROPOSALKIND PROPOSALKINDOF(std::string_view line);

}  // namespace sola
