// The idle sleep through poll(): every watched descriptor, the self-pipe
// of interrupt_sleep, the nearest wake-up and the probes' pace.
#include "platform/io_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

#include "platform/clock.h"

namespace sola::platform {

namespace {
std::vector<pollfd>& watched() {
    static auto* fds = new std::vector<pollfd>;
    return *fds;
}
std::map<const void*, std::int64_t>& wakes() {
    static auto* w = new std::map<const void*, std::int64_t>;
    return *w;
}
std::map<const void*, std::function<bool()>>& probes() {
    static auto* p = new std::map<const void*, std::function<bool()>>;
    return *p;
}

// A signal may come between the last look at its flag and the poll: its
// handler writes here, so the poll returns even then.
// Opened before main, so that a handler never finds it missing.
int self_pipe[2] = {-1, -1};
const bool self_pipe_open = ::pipe2(self_pipe, O_NONBLOCK | O_CLOEXEC) == 0;

void drain_self_pipe() {
    char buf[64];
    while (::read(self_pipe[0], buf, sizeof buf) > 0) {
    }
}

bool probe_news() {
    for (auto& [owner, probe] : probes())
        if (probe()) return true;
    return false;
}

// Milliseconds to the nearest wake-up (dropping those due), or -1.
int ms_to_nearest_wake(std::int64_t now) {
    auto& w = wakes();
    std::int64_t nearest = std::numeric_limits<std::int64_t>::max();
    for (auto it = w.begin(); it != w.end();) {
        if (it->second <= now) {
            it = w.erase(it);
            nearest = now;
        } else {
            nearest = std::min(nearest, it->second);
            ++it;
        }
    }
    if (nearest == std::numeric_limits<std::int64_t>::max()) return -1;
    return static_cast<int>(std::min<std::int64_t>(nearest - now, std::numeric_limits<int>::max()));
}

int sooner(int a, int b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return std::min(a, b);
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

void wake_at(const void* owner, std::int64_t at_ms) {
    wakes()[owner] = at_ms;
}

void cancel_wake(const void* owner) {
    wakes().erase(owner);
}

void watch_probe(const void* owner, std::function<bool()> probe) {
    probes()[owner] = std::move(probe);
}

void unwatch_probe(const void* owner) {
    probes().erase(owner);
}

void interrupt_sleep() {
    if (self_pipe_open) {
        const char b = 0;
        [[maybe_unused]] const ssize_t n = ::write(self_pipe[1], &b, 1);
    }
}

void sleep_until_input(int max_ms) {
    if (max_ms == 0) return;
    // With nothing that could end it, a sleep without limit would never end
    // (tests run the tasks on in-memory channels so): there is nothing to
    // wait for.
    if (max_ms < 0 && watched().empty() && wakes().empty() && probes().empty()) return;
    const std::int64_t start = steady_ms();
    const std::int64_t end = max_ms < 0 ? -1 : start + max_ms;
    auto& fds = watched();
    std::vector<pollfd> all;
    all.reserve(fds.size() + 1);
    for (;;) {
        const std::int64_t now = steady_ms();
        const int left = end < 0 ? -1 : static_cast<int>(std::max<std::int64_t>(end - now, 0));
        int ms = sooner(ms_to_nearest_wake(now), left);
        if (ms == 0) break;
        const bool probing = !probes().empty();
        if (probing) ms = sooner(ms, PROBE_MS);
        all.assign(fds.begin(), fds.end());
        if (self_pipe_open) all.push_back(pollfd{self_pipe[0], POLLIN, 0});
        // EINTR (a signal, e.g. SIGTERM) ends the sleep too.
        if (::poll(all.data(), all.size(), ms) != 0) break;
        if (probing && probe_news()) break;
    }
    if (self_pipe_open) drain_self_pipe();
}

}  // namespace sola::platform
