// The clear end of the program: one line on standard error, then exit.
#include "platform/fatal.h"

#include <errno.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace sola::platform {

namespace {
std::atomic<void (*)()> emergency_restore{nullptr};
}

void fatal(std::string_view line) {
    std::fflush(stdout);
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::exit(1);
}

void fatal_file_error(std::string_view what, std::string_view path, int err) {
    // Named after the program that fails: the tools share this end.
    std::string line = program_invocation_short_name;
    line += ": ";
    line.append(what).append(" ").append(path).append(": ").append(std::strerror(err));
    fatal(line);
}

void set_emergency_restore(void (*restore)()) {
    emergency_restore.store(restore);
}

void emergency_exit(const char* line, int code) {
    if (auto* restore = emergency_restore.load()) restore();
    const std::size_t n = std::strlen(line);
    ssize_t ignored = ::write(STDERR_FILENO, line, n);
    ignored = ::write(STDERR_FILENO, "\n", 1);
    (void)ignored;
    _exit(code);
}

}  // namespace sola::platform
