// Byte strings on the control port's one-line answers and commands:
// printable ASCII stays as it is, a backslash is doubled, CR, LF and tab are
// \r, \n and \t, and every other byte is \xHH. So any byte, Shift-JIS or
// control character, fits on one line and can be compared exactly.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sola::sim {

std::string escape_bytes(std::string_view bytes);

// The bytes an escaped text stands for; nothing for a malformed escape.
std::optional<std::string> unescape_bytes(std::string_view text);

}  // namespace sola::sim
