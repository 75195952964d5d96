// The catalogue's conversion to Shift-JIS, done once for all texts.
#include "common/texts.h"

#include <array>

#include "platform/encoding.h"

namespace sola {
namespace {

constexpr std::array<const char*, static_cast<size_t>(T::COUNT_)> UTF8 = {
#define SOLA_TEXT(name, text) text,
#include "common/texts.def"
#undef SOLA_TEXT
};

std::array<std::string, UTF8.size()> sjis;
bool loaded = false;

}  // namespace

void LOADTEXTS() {
    if (loaded) return;
    for (size_t i = 0; i < UTF8.size(); ++i) sjis[i] = platform::utf8_to_cp932(UTF8[i]);
    loaded = true;
}

const std::string& TEXT(T id) {
    LOADTEXTS();
    return sjis[static_cast<size_t>(id)];
}

}  // namespace sola
