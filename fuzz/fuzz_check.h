// What every fuzz target shares: the input as text, the check of a
// property, which stops the run with the input kept when it does not hold,
// and the round trip of a fixed-size record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace sola::fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline void require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

// Each whole record of a file of fixed-size records read and written back.
// The first write may tidy a damaged record (a length byte past its field,
// a flag byte other than 0 or 1); after that reading and writing must change
// nothing, or every rewrite of a record would drift from the one before.
// A record the loader takes (valid) must still be taken once rewritten.
template <std::size_t SIZE, typename READ, typename WRITE, typename VALID>
void require_round_trips(const std::uint8_t* data, std::size_t size, READ read, WRITE write,
                         VALID valid) {
    for (std::size_t at = 0; at + SIZE <= size; at += SIZE) {
        std::array<std::uint8_t, SIZE> once{}, twice{};
        write(read(data + at), once.data());
        write(read(once.data()), twice.data());
        require(once == twice, "a record read and written back is unchanged");
        require(!valid(data + at) || valid(once.data()), "a record taken is taken once rewritten");
    }
}

}  // namespace sola::fuzz
