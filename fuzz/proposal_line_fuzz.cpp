// A proposal line of the batch exchange as a partner may send it: read into
// a record, and the line this side would write for that record read back
// again. The two sides share the format, so a record must survive the trip
// unless the written line had to be cut. The size is compared as the
// writing side normalises it: a proposal without one reads as "-1", which
// is written as 1; a stored message takes its size from its file anyway.
// A record without an identifier is offered under its default one.
#include "fuzz/fuzz_check.h"
#include "server/forwarding/proposal_line.h"
#include "server/messages/bid_store.h"
#include "server/messages/message_number.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sola;
    const std::string_view line = fuzz::text(data, size);
    PROPOSALKINDOF(line);
    DIRFILE first;
    PARSEPROPOSAL(line, first);
    const std::string written = PROPOSALLINE(first);
    fuzz::require(written.size() <= PROPOSALMAX, "a proposal line is at most 66 bytes");
    fuzz::require(PROPOSALKINDOF(written) == PROPOSALKIND::PROPOSAL, "a written proposal is one");
    if (written.size() == PROPOSALMAX) return 0;
    DIRFILE again;
    PARSEPROPOSAL(written, again);
    fuzz::require(again.SETBOARD == first.SETBOARD && again.FROMCALL == first.FROMCALL &&
                      again.TOBBS == first.TOBBS && again.LOCATION == first.LOCATION &&
                      again.TOCALL == first.TOCALL && again.MAILBID == BIDOFRECORD(first) &&
                      SETNUMBER(again.SIZE) == SETNUMBER(first.SIZE),
                  "a proposal written and read back gives the same record");
    return 0;
}
