// The S command: a message from a user, the sysop or a partner BBS, from
// its send line to the live directory record, the message file and the
// filed bulletin identifier.
#pragma once

#include <string_view>

namespace sola {

// line: the S line without its "S"; caller: the sender's callsign (first
// 6 characters); fwdmode: the sender is a forwarding partner. Replies go
// to the running task's caller.
void POSTMAIL(std::string_view line, std::string_view caller, bool fwdmode);

}  // namespace sola
