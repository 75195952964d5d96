// The simulator's time base: milliseconds of the host's steady clock. Every
// wait in the simulator is measured against it, so a program run under
// libfaketime at a faster rate keeps all its guard times and pacing in step.
#pragma once

#include <cstdint>
#include <limits>

namespace sola::sim {

using Ms = std::int64_t;

inline constexpr Ms NEVER = std::numeric_limits<Ms>::max();

Ms now_ms();

}  // namespace sola::sim
