// Timing a long scan as the server runs it: the scan as task 4 under the
// real scheduler, tasks 0 to 3 only waiting, as on an idle server.
#pragma once

#include <chrono>

#include "server/core/scheduler.h"

namespace sola::bench {

inline bool scan_running = false;

inline void waiting_task() {
    for (;;) {
        WAITING();
        NEXTTASK();
    }
}

template <void (*SCAN)()>
void scan_task() {
    SCAN();
    scan_running = false;
    waiting_task();
}

// Milliseconds from the first switch to the end of SCAN.
template <void (*SCAN)()>
double time_scan_in_task() {
    DROPTASKS();
    for (int n = 0; n < 4; ++n) CREATETASK(waiting_task, n);
    CREATETASK(scan_task<SCAN>, 4);
    scan_running = true;
    const auto start = std::chrono::steady_clock::now();
    while (scan_running) SWITCHTASK();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace sola::bench
