// The forwarding search before a call, over 99,999 records under the real
// scheduler, the other four tasks only yielding: the worst case, where every
// message is a candidate and none is for the partner, so each record is
// read and tested. Budget: a full scan under 2 s.
#include <cstdio>
#include <filesystem>

#include "bench/bench_installation.h"
#include "bench/scan_in_task.h"
#include "common/console.h"
#include "common/dates.h"
#include "server/core/scheduler.h"
#include "server/forwarding/fwd_search.h"
#include "server/messages/message_index.h"

namespace {

bool found = true;

void search() {
    sola::FWDPARTNER partner;
    partner.PARTNERCALL = "QB2XYZ";
    partner.ATLIST = "@QZ9ZZZ";  // routes nothing that the directory holds
    sola::NUMSTR first, second;
    found = sola::FWDSCAN(partner, first, second);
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
    const double took = bench::time_scan_in_task<search>();
    std::printf("FWDSCAN over %d records, nothing for the partner%s: %.1f ms (budget 2000 ms)\n",
                bench::RECORDS, found ? " (but something found!)" : "", took);
    DROPTASKS();
    std::filesystem::remove_all(dir);
    return 0;
}
