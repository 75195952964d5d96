// FWD.BID as it may lie on disk, sysop edits and torn lines included: the
// identifier of each line, and the duplicate test of a posting against the
// file, which must find an identifier the file holds.
#include <cstdio>
#include <string>

#include "common/case.h"
#include "common/soladef.h"
#include "fuzz/fuzz_check.h"
#include "platform/text_lines.h"
#include "server/messages/bid_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sola;
    const std::string_view file = fuzz::text(data, size);
    // The working directory is the target's scratch directory.
    PATH_DAT.clear();
    // A new file each time: rewriting one in place makes ext4 write it out
    // on every close, which slows the run more than tenfold.
    std::remove(FWDBID);
    std::FILE* f = std::fopen(FWDBID, "wb");
    if (f == nullptr) return 0;
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);

    for (const std::string& line : platform::split_lines(file)) {
        const std::string_view bid = BIDOFLINE(line);
        fuzz::require(bid.size() <= 12, "an identifier is at most 12 characters");
        // A posting names an identifier without blanks at its end.
        if (bid.empty() || bid.back() == ' ' || bid.front() == ' ') continue;
        BIDSTR found;
        fuzz::require(!BIDCHECK("SB ALL $" + std::string(bid), found, "1"),
                      "an identifier the file holds is a duplicate");
        fuzz::require(found == bid, "the identifier tested is the one named");
        break;  // one scan of the file for each input keeps the runs fast
    }
    return 0;
}
