// The data-directory lock: one server (or maintenance tool) at a time works
// on an installation's files. An exclusive advisory lock (flock) on a lock
// file in the data directory, held until the process ends; the kernel drops
// it when the process dies, so a crash never leaves a stale lock.
#pragma once

#include <string>
#include <string_view>

namespace sola::platform {

// The lock file's name inside the data directory.
inline constexpr const char* DIR_LOCK_NAME = "SOLA.LCK";

// Takes the lock of the directory dir (empty: the working directory) for the
// rest of the process. False when another process holds it, or the lock
// file cannot be opened; why is then in error.
bool lock_data_directory(std::string_view dir, std::string& error);

}  // namespace sola::platform
