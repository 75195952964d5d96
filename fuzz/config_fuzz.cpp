// CONFIG.BBS as a sysop may have typed it: every line applied to the
// settings, which must stay inside the ranges the rest of the server
// indexes and computes with.
#include "common/soladef.h"
#include "fuzz/fuzz_check.h"
#include "platform/text_lines.h"
#include "server/core/config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sola;
    SETUPDEFAULTS();
    for (const std::string& line : platform::split_lines(fuzz::text(data, size))) SETUPLINE(line);
    // The board letter indexes the per-board tables.
    fuzz::require(DEFBOARD >= 'A' && DEFBOARD <= 'Z', "the default board is a letter A to Z");
    fuzz::require(DATDISK <= 26, "the data drive is a letter or none");
    fuzz::require(
        !UTCOFFSETSET || (UTCOFFSETMIN >= -(14 * 60 + 59) && UTCOFFSETMIN <= 14 * 60 + 59),
        "the UTC offset is at most 14:59 either way");
    fuzz::require(QTH.view().starts_with(QTHWORD.view()), "the QTH word begins the QTH");
    return 0;
}
