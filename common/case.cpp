// Casing looks only at the byte just before: a letter after a lead byte is
// taken for a trail byte and left alone, as the system always did.
#include "common/case.h"

namespace sola {

namespace {
std::string recase(std::string_view s, char from, char to) {
    std::string out(s);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto b = static_cast<unsigned char>(out[i]);
        if (out[i] < from || out[i] > to) continue;
        if (i > 0 && ISKANJI1(static_cast<unsigned char>(out[i - 1])) && ISKANJI2(b)) continue;
        out[i] = static_cast<char>(from == 'a' ? b - 32 : b + 32);
    }
    return out;
}
}  // namespace

std::string UPPERCASE(std::string_view s) {
    return recase(s, 'a', 'z');
}
std::string LOWERCASE(std::string_view s) {
    return recase(s, 'A', 'Z');
}

}  // namespace sola
