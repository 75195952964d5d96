// Numbers taken for messages that are not filed yet. A task that receives
// a block takes its numbers as the texts come and files the block at its
// end; a posting takes its number before the text. A forwarding search on
// another port that runs in between finds nothing at those numbers, and
// must not move a partner's start number past them: the messages, filed
// later, would lie below it and never be offered. Since a search yields,
// a number filed while it runs counts as unfiled for that search too.
#pragma once

#include <cstdint>
#include <vector>

#include "common/soladef.h"

namespace sola {

// The running task's hold on the numbers it takes: they count as unfiled
// until the holder ends (the messages are filed, or given up, by then).
class NUMBERHOLD {
  public:
    NUMBERHOLD() = default;
    NUMBERHOLD(const NUMBERHOLD&) = delete;
    NUMBERHOLD& operator=(const NUMBERHOLD&) = delete;
    ~NUMBERHOLD();

    // TAKENUMBER, held when a number was handed out.
    NUMSTR take();

  private:
    std::vector<std::size_t> mine_;
};

// A span of the running task's forwarding work (a search, a whole
// exchange) during which it must not pass over a number filed late.
// Spans of one task may nest; the outermost counts.
class FILINGWATCH {
  public:
    FILINGWATCH();
    FILINGWATCH(const FILINGWATCH&) = delete;
    FILINGWATCH& operator=(const FILINGWATCH&) = delete;
    ~FILINGWATCH();

  private:
    int port_;
};

// The lowest number another task has held since the running task's
// outermost watch began (or holds now, without a watch); 0 when none.
// The task's own numbers never count: it files them before it searches
// again.
std::int32_t LOWESTUNFILED();

}  // namespace sola
