// Running a program on a shifted or faster clock: libfaketime preloaded
// through the environment. Not the faketime wrapper: it names a semaphore
// after its own pid and leaves it behind when killed, so with pids recycled a
// later wrapper fails with "sem_open: File exists"; and a signal sent to the
// wrapper never reaches the program.
#pragma once

#include <glob.h>

#include <string>
#include <vector>

namespace sola::testing_support {

// The preload library, wherever the architecture puts it; empty when missing.
inline std::string libfaketime() {
    glob_t g{};
    std::string found;
    if (::glob("/usr/lib/*/faketime/libfaketime.so.1", 0, nullptr, &g) == 0 && g.gl_pathc > 0)
        found = g.gl_pathv[0];
    ::globfree(&g);
    return found;
}

// "NAME=value" entries that run a program with FAKETIME=clock, e.g. "+0 x20"
// or "@2026-12-31 23:59:50". The sanitizer runtime must not insist on being
// loaded first.
inline std::vector<std::string> faketime_env(const std::string& clock) {
    return {"LD_PRELOAD=" + libfaketime(), "FAKETIME=" + clock,
            "ASAN_OPTIONS=verify_asan_link_order=0"};
}

}  // namespace sola::testing_support
