// The searches for a partner's messages over 99,999 records under the real
// scheduler, the other four tasks only waiting: the search before a call
// (FWDSCAN), the one when a partner asks (FWDNEXT) and the choice of a
// batch block (CHOOSEBLOCK), each with nothing for the partner, so that the
// whole directory is walked. Two partners: one whose routing takes nothing
// the directory holds (the index alone rules every message out), and one
// that takes all bulletins but wants none of them (every record is read).
// Budget: 500 ms each, and no turn of the search longer than 100 ms.
#include <cstdio>
#include <filesystem>

#include "bench/bench_installation.h"
#include "bench/scan_in_task.h"
#include "common/console.h"
#include "common/dates.h"
#include "server/core/scheduler.h"
#include "server/forwarding/fbb_propose.h"
#include "server/forwarding/fwd_search.h"
#include "server/messages/message_index.h"

namespace {

sola::FWDPARTNER partner;
bool found = false;

void scan() {
    sola::NUMSTR first, second;
    found = sola::FWDSCAN(partner, first, second);
}

void next() {
    sola::NUMSTR privstart, bullstart;
    found = sola::FWDNEXT(partner, privstart, bullstart);
}

void block() {
    sola::FBBBLOCK b;
    found = sola::CHOOSEBLOCK(partner, "0", {}, b) > 0;
}

// Each search starts from the partner's number; without FWD.NUM that is 0,
// so the whole directory is searched every time.
template <void (*SEARCH)()>
void report(const char* what, const char* which) {
    std::filesystem::remove(sola::PATH_DAT + std::string("FWD.NUM"));
    const double took = sola::bench::time_scan_in_task<SEARCH>();
    std::printf("  %-11s %-34s %7.1f ms, longest turn %5.1f ms%s\n", what, which, took,
                sola::bench::longest_gap_ms, found ? " (but something found!)" : "");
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
    std::printf("searches over %d records, nothing for the partner (budget 500 ms each):\n",
                bench::RECORDS);
    partner.PARTNERCALL = "QB2XYZ";
    for (const auto& [atlist, which] :
         {std::pair{"@QZ9ZZZ", "routes none (index decides)"},
          std::pair{"@BULL", "takes bulletins, wants none (reads)"}}) {
        partner.ATLIST = atlist;
        report<scan>("FWDSCAN", which);
        report<next>("FWDNEXT", which);
        report<block>("CHOOSEBLOCK", which);
    }
    DROPTASKS();
    std::filesystem::remove_all(dir);
    return 0;
}
