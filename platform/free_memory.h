// The memory still available to the process on this host, for the status
// screen's free-memory figure: MemAvailable of /proc/meminfo, which counts
// what can be had without swapping, caches included.
#pragma once

#include <cstdint>

namespace sola::platform {

// Bytes available; -1 when the host does not say.
std::int64_t free_memory_bytes();

}  // namespace sola::platform
