// Session lines to standard output, keys from standard input.
#include "platform/console/headless_renderer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/encoding.h"
#include "platform/io_wait.h"

namespace sola::platform {

HeadlessRenderer::HeadlessRenderer(int in_fd, int out_fd)
    : in_fd_(in_fd),
      out_fd_(out_fd),
      input_open_(::fcntl(in_fd, F_GETFD) != -1),
      lines_([this](std::string_view line) { emit(line); }) {
    if (input_open_) watch_fd(in_fd_);
}

HeadlessRenderer::~HeadlessRenderer() {
    close();
    if (input_open_) unwatch_fd(in_fd_);
}

void HeadlessRenderer::text(int bank, std::string_view bytes) {
    if (bank == 0) lines_.text(bytes);
}

void HeadlessRenderer::line_end(int bank) {
    if (bank == 0) lines_.line_end();
}

void HeadlessRenderer::close() {
    lines_.finish();
}

void HeadlessRenderer::emit(std::string_view line) {
    std::string out = cp932_to_utf8(line);
    out += '\n';
    const char* p = out.data();
    size_t left = out.size();
    while (left > 0) {
        const ssize_t n = ::write(out_fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // nobody reads standard output any more: drop the line
        p += n;
        left -= static_cast<size_t>(n);
    }
}

bool HeadlessRenderer::key_waiting() {
    if (keys_.empty()) fill(false);
    return !keys_.empty();
}

bool HeadlessRenderer::read_key(char& key) {
    while (keys_.empty() && input_open_) fill(true);
    if (keys_.empty()) return false;
    key = keys_.front();
    keys_.pop_front();
    return true;
}

void HeadlessRenderer::fill(bool wait) {
    if (!input_open_) return;
    pollfd p{in_fd_, POLLIN, 0};
    const int r = ::poll(&p, 1, wait ? -1 : 0);
    if (r < 0 && errno == EINTR) return;
    if (r <= 0 && !wait) return;
    if (r < 0 || (p.revents & POLLNVAL)) {
        end_input();
        return;
    }
    if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) return;
    char buf[256];
    const ssize_t n = ::read(in_fd_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
        end_input();
        return;
    }
    keys_.insert(keys_.end(), buf, buf + n);
}

void HeadlessRenderer::end_input() {
    input_open_ = false;
    unwatch_fd(in_fd_);
}

}  // namespace sola::platform
