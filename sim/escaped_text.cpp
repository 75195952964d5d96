// Escaping of bytes for the control port.
#include "sim/escaped_text.h"

#include <cctype>

namespace sola::sim {

// Both directions walk the text once and agree on the escapes, so unescaping an escaped string
// gives back the same bytes. Each byte is made unsigned before it is tested, since a negative char
// would index ahead of the hex digits; 0x8A gives 8 and then A.
std::string escape_bytes(std::string_view bytes) {
    static const char hex[] = "0123456789ABCDEF";
    std::string r;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == '\\') {
            r += "\\\\";
        } else if (b == '\r') {
            r += "\\r";
        } else if (b == '\n') {
            r += "\\n";
        } else if (b == '\t') {
            r += "\\t";
        } else if (b >= 0x20 && b < 0x7F) {
            r += ch;
        } else {
            r += "\\x";
            r += hex[b >> 4];
            r += hex[b & 15];
        }
    }
    return r;
}

std::optional<std::string> unescape_bytes(std::string_view text) {
    std::string r;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            r += text[i];
            continue;
        }
        // A lone backslash at the end is malformed.
        if (++i >= text.size()) return std::nullopt;
        switch (text[i]) {
            case '\\':
                r += '\\';
                break;
            case 'r':
                r += '\r';
                break;
            case 'n':
                r += '\n';
                break;
            case 't':
                r += '\t';
                break;
            case 'x': {
                // i is on the x and both digits must lie inside the text: "\x0" has length 3, and
                // 1 + 2 reaches it, so it is refused.
                if (i + 2 >= text.size()) return std::nullopt;
                const char h1 = text[i + 1];
                const char h2 = text[i + 2];
                // stoi alone would accept a sign or a blank and throw on other text.
                if (!std::isxdigit(static_cast<unsigned char>(h1)) ||
                    !std::isxdigit(static_cast<unsigned char>(h2))) {
                    return std::nullopt;
                }
                r += static_cast<char>(std::stoi(std::string{h1, h2}, nullptr, 16));
                i += 2;
                break;
            }
            default:
                return std::nullopt;
        }
    }
    return r;
}

}  // namespace sola::sim
