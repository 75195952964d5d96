// FWD.NUM as it may lie on disk: each 13-byte record read and written
// back, and the test by which the loader takes it or leaves it out.
#include "common/fwdnum_record.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sola;
    fuzz::require_round_trips<LAST_SIZE>(data, size, READLAST, WRITELAST, LASTVALID);
    return 0;
}
