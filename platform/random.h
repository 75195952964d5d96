// Numbers nobody on the air can predict, from the host's cryptographic
// generator (libsodium), for challenges that must not repeat or be guessed.
#pragma once

#include <cstdint>

namespace sola::platform {

// Uniform in 0 .. bound - 1 (bound at least 1).
std::uint32_t random_below(std::uint32_t bound);

}  // namespace sola::platform
