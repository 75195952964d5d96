// sola.rej and sola.nec as a sysop may have edited them: the entry of each
// line, and the screening of proposals whose fields are the entries' own
// values, under either list.
#include <string>

#include "common/dir_record.h"
#include "fuzz/fuzz_check.h"
#include "platform/text_lines.h"
#include "server/forwarding/reject_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sola;
    REJECTDATA.clear();
    for (const std::string& line : platform::split_lines(fuzz::text(data, size)))
        REJECTDATA.push_back(REJECTOFLINE(line));
    for (const REJ& e : REJECTDATA) {
        DIRFILE proposal;
        proposal.TOBBS = e.BSTR.view();
        proposal.TOCALL = e.BSTR.view();
        proposal.FROMCALL = e.BSTR.view();
        proposal.SIZE = e.BSTR.view();
        REJECTMODE = 1;
        const bool refused_none = REJECTCHECK(proposal);
        REJECTMODE = 2;
        const bool accepted = REJECTCHECK(proposal);
        // A B, T or F entry matches the proposal that carries its value.
        if (e.SW == 'B' || e.SW == 'T' || e.SW == 'F')
            fuzz::require(!refused_none && accepted, "an entry matches its own value");
    }
    REJECTDATA.clear();
    REJECTMODE = 0;
    return 0;
}
