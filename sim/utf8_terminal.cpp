// Streaming conversion between a UTF-8 terminal and Shift-JIS.
#include "sim/utf8_terminal.h"

#include "platform/encoding.h"

namespace sola::sim {

namespace {

// The bytes a UTF-8 sequence takes, from its first byte.
std::size_t utf8_length(unsigned char b) {
    if (b >= 0xF0) return 4;
    if (b >= 0xE0) return 3;
    if (b >= 0xC0) return 2;
    return 1;
}

}  // namespace

std::string Utf8Terminal::from_person(std::string_view utf8) {
    std::string text = utf8_tail_ + std::string(utf8);
    utf8_tail_.clear();
    // A sequence begun at the end waits for the rest.
    std::size_t start = text.size();
    while (start > 0 && text.size() - start < 3 &&
           (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start > 0) {
        const std::size_t lead = start - 1;
        if (utf8_length(static_cast<unsigned char>(text[lead])) > text.size() - lead) {
            utf8_tail_ = text.substr(lead);
            text.resize(lead);
        }
    }
    return platform::utf8_to_cp932(text);
}

std::string Utf8Terminal::to_person(std::string_view sjis) {
    std::string text = sjis_lead_ + std::string(sjis);
    sjis_lead_.clear();
    std::size_t cut = 0;
    while (cut < text.size()) {
        const std::size_t w = platform::is_sjis_lead(static_cast<unsigned char>(text[cut])) ? 2 : 1;
        if (cut + w > text.size()) break;
        cut += w;
    }
    sjis_lead_ = text.substr(cut);
    return platform::cp932_to_utf8(std::string_view(text).substr(0, cut));
}

}  // namespace sola::sim
