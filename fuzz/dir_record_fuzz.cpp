// SOLA.DIR as it may lie on disk, damaged or written elsewhere: each
// 280-byte record read and written back, and the test by which the loader
// takes it or leaves it out.
#include "common/dir_record.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sola;
    fuzz::require_round_trips<DIRFILE_SIZE>(data, size, READDIRFILE, WRITEDIRFILE, DIRFILEVALID);
    return 0;
}
