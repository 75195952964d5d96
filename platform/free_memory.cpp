// MemAvailable from /proc/meminfo.
#include "platform/free_memory.h"

#include <cstdio>
#include <cstring>

namespace sola::platform {

std::int64_t free_memory_bytes() {
    std::FILE* f = std::fopen("/proc/meminfo", "r");
    if (f == nullptr) return -1;
    std::int64_t result = -1;
    char line[128];
    while (std::fgets(line, sizeof line, f)) {
        long long kb = 0;
        // Lines with another label convert nothing and are passed over. The figure is in units of
        // 1024 bytes, so 2048 gives 2097152; without a match the result stays -1.
        if (std::sscanf(line, "MemAvailable: %lld kB", &kb) == 1) {
            result = static_cast<std::int64_t>(kb) * 1024;
            break;
        }
    }
    std::fclose(f);
    return result;
}

}  // namespace sola::platform
