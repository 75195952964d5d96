// Start-up with a full message directory: LOADINDEX over 99,999 records,
// and the resident memory of the process once the index is built.
// Budgets: start-up under 1 s, resident memory under 32 MiB.
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "bench/bench_installation.h"
#include "common/console.h"
#include "common/dates.h"
#include "server/messages/message_index.h"

int main() {
    using namespace sola;
    INITSOLADEF();
    CONSOLEINIT(ConsoleMode::Memory);
    const std::string today = TODAYSTR();
    const std::string dir = bench::make_installation([&](int) { return today; });
    const long before = bench::resident_kib();

    const auto start = std::chrono::steady_clock::now();
    LOADINDEX();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;

    const long after = bench::resident_kib();
    std::printf("LOADINDEX of %zu records: %.1f ms (budget 1000 ms)\n", MSGINDEX.size(),
                took.count());
    std::printf("resident memory after it: %.1f MiB (budget 32 MiB; %.1f MiB before loading)\n",
                after / 1024.0, before / 1024.0);
    std::filesystem::remove_all(dir);
    return 0;
}
