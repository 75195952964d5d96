// USER.DAT records laid out by hand, byte by byte from the disk layout, for
// the unit tests of the user database and the end-to-end sessions alike.
#pragma once

#include <string>
#include <string_view>

namespace sola::testing {

struct RawUser {
    std::string call = "QA1ABC";
    std::string last = "2612011200";
    int port = 1;
    char board = 'B';
    bool normal = true;
    std::string homebbs;
    std::string qth;
    std::string name;
    std::string zip;
    std::string first = "2611010800";
};

// One 85-byte record: strings as a length byte and their maximum of bytes.
inline std::string rawuser(const RawUser& u) {
    std::string rec(85, '\0');
    auto put = [&rec](std::size_t off, std::string_view s) {
        rec[off] = static_cast<char>(s.size());
        rec.replace(off + 1, s.size(), s);
    };
    put(0, u.call);
    put(7, u.homebbs);
    put(14, u.qth);
    put(35, u.name);
    put(52, u.zip);
    rec[59] = static_cast<char>(u.port & 0xFF);
    rec[60] = static_cast<char>(u.port >> 8);
    put(61, u.first);
    put(72, u.last);
    rec[83] = u.board;
    rec[84] = u.normal ? 1 : 0;
    return rec;
}

}  // namespace sola::testing
