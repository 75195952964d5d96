// The forwarding search before a call, over 99,999 records under the real
// scheduler, the other four tasks only yielding: the worst case, where every
// message is a candidate and none is for the partner, so each record is
// read and tested. Budget: a full scan under 2 s.
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "bench/bench_installation.h"
#include "common/console.h"
#include "common/dates.h"
#include "server/core/scheduler.h"
#include "server/forwarding/fwd_search.h"
#include "server/messages/message_index.h"

namespace {

bool running = false;
bool found = true;

void idle_task() {
    for (;;) {
        sola::WAITING();
        sola::NEXTTASK();
    }
}

void search_task() {
    sola::FWDPARTNER partner;
    partner.PARTNERCALL = "QB2XYZ";
    partner.ATLIST = "@QZ9ZZZ";  // routes nothing that the directory holds
    sola::NUMSTR first, second;
    found = sola::FWDSCAN(partner, first, second);
    running = false;
    idle_task();
}

}  // namespace

int main() {
    using namespace sola;
    INITSOLADEF();
    CONSOLEINIT(ConsoleMode::Memory);
    CALIBRATETICK();
    TEXTBANKNUMBER = 1;
    const std::string dir = bench::make_installation([](int) { return TODAYSTR(); });
    LOADINDEX();
    for (int n = 0; n < 4; ++n) CREATETASK(idle_task, n);
    CREATETASK(search_task, 4);
    running = true;
    const auto start = std::chrono::steady_clock::now();
    while (running) SWITCHTASK();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("FWDSCAN over %d records, nothing for the partner%s: %.1f ms (budget 2000 ms)\n",
                bench::RECORDS, found ? " (but something found!)" : "", took.count());
    DROPTASKS();
    std::filesystem::remove_all(dir);
    return 0;
}
