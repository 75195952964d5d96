// The idle sleep through poll(): every watched descriptor, and the time-out.
#include "platform/io_wait.h"

#include <poll.h>

#include <algorithm>
#include <vector>

namespace sola::platform {

namespace {
std::vector<pollfd>& watched() {
    static std::vector<pollfd> fds;
    return fds;
}
}  // namespace

void watch_fd(int fd) {
    auto& fds = watched();
    if (std::none_of(fds.begin(), fds.end(), [fd](const pollfd& p) { return p.fd == fd; }))
        fds.push_back(pollfd{fd, POLLIN, 0});
}

void unwatch_fd(int fd) {
    auto& fds = watched();
    fds.erase(std::remove_if(fds.begin(), fds.end(), [fd](const pollfd& p) { return p.fd == fd; }),
              fds.end());
}

void sleep_until_input(int max_ms) {
    if (max_ms <= 0) return;
    auto& fds = watched();
    // EINTR (a signal, e.g. SIGTERM) just ends the sleep early.
    ::poll(fds.data(), fds.size(), max_ms);
}

}  // namespace sola::platform
