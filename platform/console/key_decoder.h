// The console keyboard's bytes into the keys the programs take: what the
// sysop types in UTF-8 becomes CP932, and a Backspace key that sends DEL
// gives the backspace code. A character may be cut between two reads.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace sola::platform {

class KeyDecoder {
  public:
    // Appends the keys in `bytes` to `keys`.
    void feed(std::string_view bytes, std::deque<char>& keys);

  private:
    std::string utf8_;  // an unfinished UTF-8 sequence
    std::size_t need_ = 0;
};

}  // namespace sola::platform
