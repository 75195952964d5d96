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

// Whether the software a system identifier line names (the text between
// "[" and the first "-") takes a message of the batch exchange as it is
// sent: an 80-byte subject whole, and a text that ends only at a line
// "/EX" alone. This system does; FBB keeps 60 bytes of a subject and ends
// a text at any line beginning "/EX" or "/AB", and others are taken to do
// the same.
bool KEEPSMESSAGEWHOLE(std::string_view line);

}  // namespace sola
