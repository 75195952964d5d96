// TNC command files: PATH_TNC + name + ".tnc", one TNC command a line, sent
// as written except for the reset words, which each kind of TNC gets in its
// own form. "start.tnc" stands in for any file that cannot be opened.
#pragma once

#include <string_view>

namespace sola {

// Sends PATH_TNC + name + ".tnc", or PATH_TNC + "start.tnc" when that file
// cannot be opened; nothing when neither can.
void SENDTNCFILE(std::string_view name);

}  // namespace sola
