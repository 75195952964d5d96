// USER.DAT as it may lie on disk: each 85-byte record read and written
// back, and the test by which the loader takes it or leaves it out.
#include "fuzz/fuzz_check.h"
#include "server/session/user_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sola;
    fuzz::require_round_trips<USERF_SIZE>(data, size, READUSERF, WRITEUSERF, USERFVALID);
    return 0;
}
