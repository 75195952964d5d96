// The bounded wait through poll().
#include "platform/wait_readable.h"

#include <poll.h>

namespace sola::platform {

void wait_readable(int fd, int max_ms) {
    if (max_ms <= 0) return;
    pollfd p{fd, POLLIN, 0};  // poll passes over a negative descriptor
    // EINTR just ends the wait early.
    ::poll(&p, 1, max_ms);
}

}  // namespace sola::platform
