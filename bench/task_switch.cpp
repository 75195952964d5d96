// The cost of one full scheduler cycle: six switches (tasks 0 to 4 and back
// to the dispatcher), each task resuming with the status refresh, as in the
// server. Prints the time per cycle and per switch.
#include <chrono>
#include <cstdio>

#include "common/console.h"
#include "common/soladef.h"
#include "server/core/scheduler.h"

namespace {

void busy_task() {
    for (;;) sola::NEXTTASK();  // never WAITING: no idle sleep is taken
}

}  // namespace

int main() {
    using namespace sola;
    INITSOLADEF();
    CONSOLEINIT(ConsoleMode::Memory);
    CALIBRATETICK();
    for (int n = 0; n < 5; ++n) CREATETASK(busy_task, n);
    for (int i = 0; i < 10000; ++i) SWITCHTASK();  // warm up

    constexpr int kCycles = 2000000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCycles; ++i) SWITCHTASK();
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;

    const double per_cycle = took.count() / kCycles;
    std::printf("one cycle of six switches: %.1f ns (%.1f ns a switch), %d cycles\n", per_cycle,
                per_cycle / 6, kCycles);
    return 0;
}
