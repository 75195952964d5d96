// The partner's answer to a block of proposals, "FS " and a letter (with a
// resume offset after some) for each: one verdict for every proposal, and
// the verdict on a proposal the same however many came after it.
#include <algorithm>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "server/forwarding/fbb_block.h"
#include "server/forwarding/proposal_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sola;
    const std::string_view line = fuzz::text(data, size);
    const std::string_view letters = line.size() > 3 ? line.substr(3) : std::string_view();
    const std::vector<ANSWER> full = READANSWER(letters, BLOCKSIZE);
    fuzz::require(full.size() == BLOCKSIZE, "a verdict for every proposal");
    for (std::size_t count = 0; count < BLOCKSIZE; ++count) {
        const std::vector<ANSWER> some = READANSWER(letters, count);
        fuzz::require(some.size() == count, "a verdict for every proposal");
        fuzz::require(std::equal(some.begin(), some.end(), full.begin()),
                      "a proposal's verdict does not depend on the ones after it");
    }
    return 0;
}
