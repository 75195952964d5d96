// Upper-casing of the ASCII letters in command words and callsigns; other
// bytes (Shift-JIS among them) stay as they are.
#pragma once

#include <string>
#include <string_view>

namespace sola::sim {

inline std::string upper_ascii(std::string_view s) {
    std::string r(s);
    for (char& c : r) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return r;
}

}  // namespace sola::sim
