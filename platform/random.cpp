// libsodium is set up on first use; it fails only when the host has no
// source of entropy, where a guessable challenge would be worse than none.
#include "platform/random.h"

#include <sodium.h>

#include "platform/fatal.h"

namespace sola::platform {

std::uint32_t random_below(std::uint32_t bound) {
    static const bool ready = sodium_init() >= 0;
    if (!ready) fatal("libsodium could not be initialised: no random numbers");
    return randombytes_uniform(bound);
}

}  // namespace sola::platform
