// The K command: a message is killed by its author, its addressee, the
// console or a sysop. It stays on disk until the next expiry run.
#pragma once

#include <string_view>

namespace sola {

// argument: the text after "K", as typed (a blank, then the number).
void KILLMAIL(std::string_view argument);

}  // namespace sola
