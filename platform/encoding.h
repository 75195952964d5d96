// Conversions between the system's Shift-JIS (CP932) bytes and the host's
// UTF-8, through iconv. The system stores and sends only Shift-JIS; these
// are used where text meets a person: the catalogue of fixed texts at
// start-up, the terminal renderer, and the simulator's UTF-8 callers.
#pragma once

#include <string>
#include <string_view>

namespace sola::platform {

// UTF-8 to CP932. A character CP932 lacks becomes "?".
std::string utf8_to_cp932(std::string_view utf8);

// CP932 to UTF-8 for display. The PC-98 line-drawing codes 86A2h..86BAh,
// which CP932 lacks, become box-drawing characters; any other byte that does
// not convert becomes one U+FFFD.
std::string cp932_to_utf8(std::string_view sjis);

// True when b starts a two-byte Shift-JIS character.
inline bool is_sjis_lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace sola::platform
