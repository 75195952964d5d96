// What the login greeting tells about the message base: how many messages
// are stored, and which boards have something new since the last login.
#pragma once

#include <string>
#include <string_view>

namespace sola {

// The number of index entries in use (killed ones included), as digits.
std::string COUNTMAIL();
// The letters, in alphabetical order, of the boards holding a message
// received at or after since (YYMMDDHHMM) that is in use and not killed;
// board P counts only with private mail for the running task's caller.
std::string NEWBOARDS(std::string_view since);

}  // namespace sola
