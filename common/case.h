// Upper- and lower-casing of Shift-JIS text: ASCII letters change, the
// second byte of a double-byte character does not.
#pragma once

#include <string>
#include <string_view>

namespace sola {

// Shift-JIS lead bytes (KANJI1) and trail bytes (KANJI2).
inline bool ISKANJI1(unsigned char b) {
    return (b >= 0x80 && b <= 0x9F) || b >= 0xE0;
}
inline bool ISKANJI2(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

std::string UPPERCASE(std::string_view s);
std::string LOWERCASE(std::string_view s);

}  // namespace sola
