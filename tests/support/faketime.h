// Running a program on a shifted or faster clock: libfaketime preloaded
// through the environment. Not the faketime wrapper: it names a semaphore
// after its own pid and leaves it behind when killed, so with pids recycled a
// later wrapper fails with "sem_open: File exists"; and a signal sent to the
// wrapper never reaches the program.
#pragma once

#include <glob.h>

#include <cstdlib>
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

// The suite's own clock: scripts/test runs every test as if the date were
// SOLA_TEST_DATE by preloading libfaketime with FAKETIME set to an offset
// ("+N" seconds). A program the tests start on a faster clock keeps that
// offset; a test that sets a date of its own ("@...") does not.
inline std::string suite_clock_offset() {
    const char* clock = std::getenv("FAKETIME");
    if (clock == nullptr || (clock[0] != '+' && clock[0] != '-')) return "+0";
    const std::string offset(clock);
    return offset.substr(0, offset.find(' '));
}

// The environment of a program run `faster` times as fast as the suite's
// clock; nothing to add at the suite's own pace.
inline std::vector<std::string> faster_clock_env(int faster) {
    if (faster <= 1) return {};
    return faketime_env(suite_clock_offset() + " x" + std::to_string(faster));
}

// The same, or a clock of the program's own that starts at date
// ("2026-12-20 12:00:00") when one is given.
inline std::vector<std::string> clock_env(int faster, const std::string& date) {
    if (date.empty()) return faster_clock_env(faster);
    return faketime_env("@" + date + " x" + std::to_string(faster));
}

}  // namespace sola::testing_support
