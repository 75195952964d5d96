// Timing a long scan as the server runs it: the scan as task 4 under the
// real scheduler, tasks 0 to 3 only waiting, as on an idle server. Task 0
// also notes the longest time between two of its turns: how long a port
// would wait for its turn while the scan runs.
#pragma once

#include <algorithm>
#include <chrono>

#include "server/core/scheduler.h"

namespace sola::bench {

inline bool scan_running = false;
inline double longest_gap_ms = 0;

inline void waiting_task() {
    for (;;) {
        WAITING();
        NEXTTASK();
    }
}

inline void timing_task() {
    auto last = std::chrono::steady_clock::now();
    for (;;) {
        const bool during_scan = scan_running;
        WAITING();
        NEXTTASK();
        const auto now = std::chrono::steady_clock::now();
        if (during_scan)
            longest_gap_ms = std::max(
                longest_gap_ms, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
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
    CREATETASK(timing_task, 0);
    for (int n = 1; n < 4; ++n) CREATETASK(waiting_task, n);
    CREATETASK(scan_task<SCAN>, 4);
    scan_running = true;
    longest_gap_ms = 0;
    const auto start = std::chrono::steady_clock::now();
    while (scan_running) SWITCHTASK();
    const auto end = std::chrono::steady_clock::now();
    SWITCHTASK();  // task 0 notes the wait for its last turn of the scan
    return std::chrono::duration<double, std::milli>(end - start).count();
}

}  // namespace sola::bench
