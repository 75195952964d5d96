// FWD.MB as a sysop may have edited it: every section read in turn, as a
// forwarding run reads them, and the routing decision of the partner each
// one describes taken on a message of its own lists.
#include <string>
#include <vector>

#include "common/dir_record.h"
#include "fuzz/fuzz_check.h"
#include "platform/text_lines.h"
#include "server/forwarding/fwd_partner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sola;
    const std::vector<std::string> lines = platform::split_lines(fuzz::text(data, size));
    std::size_t at = 0;
    auto next = [&](std::string& line) {
        if (at == lines.size()) return false;
        line = lines[at++];
        return true;
    };
    for (;;) {
        const FWDMBSECTION s = READFWDMBSECTION(next);
        const FWDPARTNER& p = s.partner;
        fuzz::require(p.LASTSTEP >= -1 && p.LASTSTEP < MAXSTEPS,
                      "the last connect step is one of the six or none");
        if (s.has_partner) {
            DIRFILE record;
            record.DUSE = true;
            record.TOCALL = "ALL";
            record.TOBBS = "QA1SOL";
            ISFWDMSG(record, p);
            INHOURWINDOW(p.STARTHOUR, p.ENDHOUR, 12);
        }
        if (!s.closed) break;
    }
    return 0;
}
