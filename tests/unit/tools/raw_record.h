// A directory record laid out by hand at its offsets, for the tools' unit
// and end-to-end tests: they check what the tools write against it, never
// against the project's own record writer alone.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace sola::testing {

inline void putstr(std::string& rec, std::size_t off, std::string_view s) {
    rec[off] = static_cast<char>(s.size());
    std::memcpy(rec.data() + off + 1, s.data(), s.size());
}

// The number at offset 0, a subject and a file path that show whether the
// rest of the record stayed, KILLFLAG at 200, DUSE at 277.
inline std::string rawrecord(std::string_view number, bool use = true, bool kill = false) {
    std::string rec(280, '\0');
    putstr(rec, 0, number);
    rec[19] = 'B';
    putstr(rec, 72, "subject " + std::string(number));
    putstr(rec, 160, "MSG0\\" + std::string(number));
    rec[200] = kill ? 1 : 0;
    rec[277] = use ? 1 : 0;
    return rec;
}

// The number text of record i of a directory file.
inline std::string number_at(const std::string& dir, std::size_t i) {
    const std::size_t off = i * 280;
    return dir.substr(off + 1, static_cast<unsigned char>(dir[off]));
}

}  // namespace sola::testing
