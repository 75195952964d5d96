// The lines of the batch exchange: the proposal line "FB ..." that offers
// one message, and the short lines that end a block ("F>"), say there is
// nothing more ("FF") or quit ("FQ"), and the letters of the answer "FS".
// Both sides of the exchange read and write them here, so the two
// directions cannot drift apart.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// What the receiving side's answer asks of one proposal.
enum class ANSWER { SEND, REFUSED, DEFERRED };

// The letters after "FS ", one verdict for each of count proposals. "+", and
// the "H" (held) and "Y" of newer partners, ask for the text; "-", "R", "E"
// and "N" refuse it. "=" and "L" (later), and a resume request "!" or "A",
// whose offset digits belong to it, defer; so does any letter not known
// here, and a proposal that got no letter at all.
std::vector<ANSWER> READANSWER(std::string_view letters, std::size_t count);

}  // namespace sola
