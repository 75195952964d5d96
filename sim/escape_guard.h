// The way out of transparent mode: CMDTIME of silence from the host, three
// command characters (Ctrl-C) each less than CMDTIME after the one before,
// and CMDTIME of silence again. Until the sequence is complete the Ctrl-Cs
// are held back; any other byte, a fourth Ctrl-C, or a pause that is too
// long between them breaks it, and what was held passes on as data. So a
// 03h inside a data stream reaches the other station untouched.
#pragma once

#include <string>

#include "sim/clock.h"

namespace sola::sim {

class EscapeGuard {
  public:
    // cmdtime 0 disables the escape: every byte is data.
    void start(Ms now, Ms cmdtime);

    // One byte from the host; returns the bytes that pass as data now.
    // Call poll(now) first, so that a completed sequence is seen before
    // the byte that follows it.
    std::string feed(unsigned char b, Ms now);

    struct Result {
        bool escape = false;  // the sequence is complete: enter command mode
        std::string data;     // held bytes released because the sequence broke
    };
    Result poll(Ms now);

    // When poll next has something to do.
    Ms deadline() const;

  private:
    Ms cmdtime_ = 1000;
    Ms last_byte_ = 0;  // the last byte from the host, data or not
    int held_ = 0;
};

}  // namespace sola::sim
