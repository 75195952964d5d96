// Session lines to standard output, keys from standard input.
#include "platform/console/headless_renderer.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/encoding.h"

namespace sola::platform {

HeadlessRenderer::HeadlessRenderer(int in_fd, int out_fd)
    : out_fd_(out_fd), input_(in_fd), lines_([this](std::string_view line) { emit(line); }) {}

void HeadlessRenderer::text(int bank, std::string_view bytes) {
    // Bank 0 is the one that goes out; text for other banks is dropped, and line_end() applies the
    // same test.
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
    // A pipe may take part of a line: after 10 of 25 bytes, p stands on the eleventh and 15 are
    // left for the next turn. A signal before anything was written just repeats the call.
    while (left > 0) {
        const ssize_t n = ::write(out_fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // nobody reads standard output any more: drop the line
        p += n;
        left -= static_cast<size_t>(n);
    }
}

bool HeadlessRenderer::key_waiting() {
    if (keys_.empty()) {
        const std::string_view got = input_.read(0);
        // The bytes are copied because the view lasts only until the next read.
        keys_.insert(keys_.end(), got.begin(), got.end());
    }
    return !keys_.empty();
}

bool HeadlessRenderer::read_key(char& key) {
    // A blocking read can still come back empty when a signal interrupts it, so only a closed
    // input ends the wait. Keys queued before the end of input are still handed out first.
    while (keys_.empty() && input_.open()) {
        const std::string_view got = input_.read(-1);
        keys_.insert(keys_.end(), got.begin(), got.end());
    }
    if (keys_.empty()) return false;
    key = keys_.front();
    keys_.pop_front();
    return true;
}

}  // namespace sola::platform
