// The daily expiry over 99,999 records under the real scheduler, the other
// four tasks only yielding and no session to wait for. First a run that
// keeps everything (the full scan), then one that deletes a tenth of the
// messages (their board's period has passed). Budget: a full scan under 2 s.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "bench/bench_installation.h"
#include "bench/scan_in_task.h"
#include "common/console.h"
#include "common/dates.h"
#include "common/stamps.h"
#include "server/core/scheduler.h"
#include "server/forwarding/expiry.h"
#include "server/messages/message_index.h"

namespace {

double run(const char* what) {
    using namespace sola;
    LOADINDEX();
    const double took = bench::time_scan_in_task<EXPIRE>();
    std::printf("EXPIRE, %s: %.1f ms\n", what, took);
    return took;
}

}  // namespace

int main() {
    using namespace sola;
    INITSOLADEF();
    CONSOLEINIT(ConsoleMode::Memory);
    CALIBRATETICK();
    TEXTBANKNUMBER = 1;  // no log lines
    const std::string today = TODAYSTR(), old = DATEBACK(today, 60);
    // Every tenth record is two months old, on board A (1, 27, 53, ...) or another.
    const std::string dir = bench::make_installation([&](int i) { return i % 10 ? today : old; });
    if (::chdir(dir.c_str()) != 0) return 1;
    {
        std::ofstream bid("FWD.BID", std::ios::binary);
        for (int i = 1; i <= 99999; ++i) bid << (i % 10 ? today : old) << ' ' << i << "_QB1SOL\r\n";
    }

    std::ofstream("CONFIG.BBS", std::ios::binary) << "BIDDEL 3650\r\n";
    const double scan = run("99,999 records, nothing to delete");
    std::printf("full scan: %.1f ms (budget 2000 ms)\n", scan);

    std::string lines;
    for (char b = 'A'; b <= 'Z'; ++b) lines += std::string(1, b) + "DEL 30\r\n";
    std::ofstream("CONFIG.BBS", std::ios::binary) << lines << "BIDDEL 30\r\n";
    run("99,999 records, 10,000 deleted, 10,000 identifiers purged");
    std::filesystem::remove_all(dir);
    return 0;
}
