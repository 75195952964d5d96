// The system identifier line, "[NAME-VERSION-FEATURES$]": this BBS's own,
// sent when a link comes up, and the reading of a partner's, by which both
// the calling and the called side learn whether it offers the batch
// exchange.
#pragma once

#include <string>
#include <string_view>

namespace sola {

// This BBS's system identifier line.
std::string SIDLINE();

// The feature field of a system identifier line: the text after its last
// "-", or after "[" when it has none ("BFHM$]" of "[ABC-1.0-BFHM$]"). False
// when the line is not one: it does not end with "$]".
bool SIDFEATURES(std::string_view line, std::string& features);

// Whether a feature field offers the batch exchange (an F among them).
bool OFFERSBATCH(std::string_view features);

}  // namespace sola
