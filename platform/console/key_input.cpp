// Bytes from the keyboard's descriptor through poll() and read().
#include "platform/console/key_input.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/io_wait.h"

namespace sola::platform {

// F_GETFD fails on a descriptor that is not open, so a process started without standard input
// begins closed and never watches it.
KeyInput::KeyInput(int fd) : fd_(fd), open_(::fcntl(fd, F_GETFD) != -1) {
    if (open_) watch_fd(fd_);
}

KeyInput::~KeyInput() {
    close();
}

void KeyInput::close() {
    // The end of input and the destructor both come here; the flag lets unwatch_fd() run once per
    // watch. The descriptor itself stays open.
    if (!open_) return;
    open_ = false;
    unwatch_fd(fd_);
}

std::string_view KeyInput::read(int timeout_ms) {
    if (!open_) return {};
    pollfd p{fd_, POLLIN, 0};
    const int r = ::poll(&p, 1, timeout_ms);
    // A timeout or a signal leaves the input open, so an empty result alone does not mean the end:
    // callers ask open().
    if (r == 0 || (r < 0 && errno == EINTR)) return {};
    if (r < 0 || (p.revents & POLLNVAL)) {
        close();
        return {};
    }
    const ssize_t n = ::read(fd_, buf_, sizeof buf_);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return {};
    if (n <= 0) {  // end of input, or the terminal went away
        close();
        return {};
    }
    return std::string_view(buf_, static_cast<size_t>(n));
}

}  // namespace sola::platform
