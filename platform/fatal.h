// The end of the program when a file operation fails and nothing can
// recover: one clear line on standard error (what was being done, the path,
// the system's error text) and exit code 1. std::exit runs the atexit
// handlers, so the console gives the terminal back first.
#pragma once

#include <string_view>

namespace sola::platform {

// what: the action, e.g. "creating directory"; err: an errno value.
[[noreturn]] void fatal_file_error(std::string_view what, std::string_view path, int err);

// Any other unrecoverable condition: the line as given.
[[noreturn]] void fatal(std::string_view line);

// A hook that puts the terminal back when the program must end from inside
// a signal handler (where atexit handlers cannot run). It must be
// async-signal-safe. The console registers it; null removes it.
void set_emergency_restore(void (*restore)());

// Ends the process from a signal handler: runs the emergency hook, writes
// the line to standard error and leaves with the code. Async-signal-safe.
[[noreturn]] void emergency_exit(const char* line, int code);

}  // namespace sola::platform
