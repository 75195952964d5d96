// AGW frames: the 36-byte header (radio port, kind, PID, from and to calls of
// ten bytes each, data length, all integers little-endian) and the data,
// and a reader that cuts a byte stream into frames.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sola::agw {

struct Frame {
    std::uint8_t port = 0;
    char kind = 0;
    std::uint8_t pid = 0;
    std::string from;
    std::string to;
    std::string data;
};

inline constexpr std::size_t HEADER_SIZE = 36;
// A length above this is taken for a broken stream, not a frame.
inline constexpr std::uint32_t MAX_DATA = 65536;

std::string encode(const Frame& f);

class FrameReader {
  public:
    void feed(std::string_view bytes) { buffer_ += bytes; }
    // The next whole frame, if one has arrived.
    std::optional<Frame> next();
    // The stream announced a frame too long to be one.
    bool broken() const { return broken_; }

  private:
    std::string buffer_;
    bool broken_ = false;
};

// One line for a transcript: "C QA1BBS-1>QA1ABC [31] *** CONNECTED ...".
std::string describe(const Frame& f);

}  // namespace sola::agw
