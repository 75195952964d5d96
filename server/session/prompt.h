// The message counts of the normal-mode prompt: how many messages of the
// current board are new since the login and how many there are, and whether
// private mail for the caller waits unread.
#pragma once

#include <string>
#include <string_view>

namespace sola {

// " new/total" for board, counting messages received at or after since
// (YYMMDDHHMM); on board P only mail to call counts, except for the
// console's session. unread is set when mail to call on board P is unread.
std::string MAKEPROMPT(char board, std::string_view since, std::string_view call, bool& unread);

}  // namespace sola
