// A system identifier line as a partner BBS may send it, and the feature
// field the session takes from it.
#include <string>

#include "fuzz/fuzz_check.h"
#include "server/forwarding/sid_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sola;
    const std::string_view line = fuzz::text(data, size);
    std::string features;
    if (!SIDFEATURES(line, features)) return 0;
    fuzz::require(line.ends_with(features), "the features end the line");
    fuzz::require(features.find('-') == std::string::npos, "the features follow the last dash");
    return 0;
}
