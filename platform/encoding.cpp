// iconv-based conversion between CP932 and UTF-8, with the PC-98 line
// drawing codes mapped by hand because no CP932 table carries them.
#include "platform/encoding.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace sola::platform {
namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts one piece; false when the input does not convert.
    bool convert(std::string_view in, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t left = in.size();
        char buf[64];
        while (left > 0) {
            char* dst = buf;
            size_t room = sizeof buf;
            size_t r = iconv(cd_, &src, &left, &dst, &room);
            out.append(buf, static_cast<size_t>(dst - buf));
            if (r == static_cast<size_t>(-1) && errno != E2BIG) return false;
        }
        return true;
    }

private:
    iconv_t cd_;
};

// Never destroyed: exit handlers (the terminal restore) still convert text
// after static objects have gone.
Converter& to_sjis() {
    static Converter* c = new Converter("CP932", "UTF-8");
    return *c;
}
Converter& to_utf8() {
    static Converter* c = new Converter("UTF-8", "CP932");
    return *c;
}

// PC-98 line drawing, second byte after 86h.
const char* pc98_box(unsigned char second) {
    switch (second) {
        case 0xA2: return "\u2500";  // horizontal
        case 0xA4: return "\u2502";  // vertical
        case 0xAE: return "\u250C";  // top left
        case 0xB2: return "\u2510";  // top right
        case 0xB6: return "\u2514";  // bottom left
        case 0xBA: return "\u2518";  // bottom right
        default: return nullptr;
    }
}

size_t utf8_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

}  // namespace

std::string utf8_to_cp932(std::string_view utf8) {
    std::string out;
    if (to_sjis().convert(utf8, out)) return out;
    // Convert character by character so one bad character costs only itself.
    out.clear();
    for (size_t i = 0; i < utf8.size();) {
        size_t n = utf8_length(static_cast<unsigned char>(utf8[i]));
        if (i + n > utf8.size()) n = utf8.size() - i;
        std::string piece;
        if (to_sjis().convert(utf8.substr(i, n), piece))
            out += piece;
        else
            out += '?';
        i += n;
    }
    return out;
}

std::string cp932_to_utf8(std::string_view sjis) {
    std::string out;
    for (size_t i = 0; i < sjis.size();) {
        unsigned char b = static_cast<unsigned char>(sjis[i]);
        size_t n = (is_sjis_lead(b) && i + 1 < sjis.size()) ? 2 : 1;
        if (n == 2 && b == 0x86) {
            if (const char* box = pc98_box(static_cast<unsigned char>(sjis[i + 1]))) {
                out += box;
                i += 2;
                continue;
            }
        }
        if (n == 1 && b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        std::string piece;
        if (to_utf8().convert(sjis.substr(i, n), piece))
            out += piece;
        else
            out += "\uFFFD";
        i += n;
    }
    return out;
}

}  // namespace sola::platform
