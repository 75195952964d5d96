// System identifier lines, written and read. Only the brackets, the "$]"
// that ends the line and the field after the last dash are relied on: names
// and versions differ from one BBS program to the next.
#include "server/forwarding/sid_line.h"

#include "common/soladef.h"

namespace sola {

std::string SIDLINE() {
    return "[SOLA-" + VERSION + "-FH$]";
}

bool SIDFEATURES(std::string_view line, std::string& features) {
    if (line.size() < 3 || line.front() != '[' || !line.ends_with("$]")) return false;
    const std::size_t dash = line.rfind('-');
    features = std::string(dash == std::string_view::npos ? line.substr(1) : line.substr(dash + 1));
    return true;
}

bool OFFERSBATCH(std::string_view features) {
    return features.find('F') != std::string_view::npos;
}

bool KEEPSMESSAGEWHOLE(std::string_view line) {
    return line.starts_with("[SOLA-");
}

}  // namespace sola
