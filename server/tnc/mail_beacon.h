// The mail beacon: the TNC's beacon text lists the local stations that have
// unread private mail waiting.
#pragma once

#include <string>

namespace sola {

// " CALL1 CALL2 ...", each callsign once, in index order; " none" when
// nobody has mail waiting.
std::string MAILFORLIST();

}  // namespace sola
