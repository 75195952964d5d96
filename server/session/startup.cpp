// Start-up, main loop and the end of the server. The start-up steps keep
// their fixed order; the graphics-page step of the DOS machine is gone,
// because the task stacks are ordinary memory here.
#include "server/session/startup.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/dates.h"
#include "common/numbers.h"
#include "common/soladef.h"
#include "common/texts.h"
#include "platform/clock.h"
#include "platform/dir_lock.h"
#include "platform/files.h"
#include "platform/stop_signals.h"
#include "server/core/config.h"
#include "server/core/file_faults.h"
#include "server/core/scheduler.h"
#include "server/core/status_screen.h"
#include "server/forwarding/fwd_num.h"
#include "server/messages/bid_store.h"
#include "server/messages/message_index.h"
#include "server/session/console_task.h"
#include "server/session/housekeeping.h"
#include "server/session/port_task.h"
#include "server/session/users.h"

namespace sola {

namespace {

constexpr const char* kUsage =
    "usage: sola [speed1 [speed2 [speed3]]] [--headless] [--help]\n"
    "  speedN      serial speed of radio port N (default 9600)\n"
    "  --headless  no screen: session lines to standard output, keys from standard input\n"
    "  --help      this text\n";

}  // namespace

void DISPATCH() {
    do {
        SWITCHTASK();
        if (CLOSEBBS[1] && CLOSEBBS[2] && CLOSEBBS[3]) EXIST = true;
        if (platform::stop_requested()) EXIST = true;
    } while (!EXIST);
}

CommandLine PARSECOMMANDLINE(int argc, const char* const* argv) {
    CommandLine cl;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a.substr(0, 2) != "--") {
            cl.speeds.emplace_back(a);
        } else if (a == "--headless") {
            cl.headless = true;
        } else if (a == "--help") {
            cl.help = true;
        } else if (cl.error.empty()) {
            cl.error = "sola: unknown option " + std::string(a);
        }
    }
    return cl;
}

void SETBAUDRATES(const std::vector<std::string>& speeds) {
    for (int p = 1; p <= 3; ++p) {
        std::int32_t v = 9600;
        if (static_cast<std::size_t>(p) <= speeds.size())
            parse_decimal(speeds[p - 1], v, INT16_MIN, INT16_MAX);  // not a number: 0
        BAUDRATE[p] = static_cast<std::int16_t>(v);
    }
}

int SOLAMAIN(int argc, const char* const* argv) {
    const CommandLine cl = PARSECOMMANDLINE(argc, argv);
    if (!cl.error.empty()) {
        std::fprintf(stderr, "%s\n%s", cl.error.c_str(), kUsage);
        return 2;
    }
    if (cl.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }

    // 1. The shared state, the console, the request flags.
    INITSOLADEF();
    LOADTEXTS();
    CONSOLEINIT(cl.headless ? ConsoleMode::Headless : ConsoleMode::Terminal);
    platform::install_stop_signals();
    SHUTDOWNFLG = DELETEFLG = RELOCATEFLG = false;
    ISLOCKBIDFILE.fill(false);
    // 2. to 5.
    SETBAUDRATES(cl.speeds);
    VERSION = "1.98h";
    LASTDATE = TODAYSTR();
    USERS = 0;
    for (auto& l : LINEBUF) l.clear();
    // 7. The status screen.
    TEXTBANKNUMBER = 1;
    SHOWBANK(1);
    CLRSCR();
    DRAWFRAME();
    // 8. The console counts as a ready link.
    TNCCONNECTED[0] = true;
    // 9. and 10.
    CALIBRATETICK();
    EXIST = BBSSETUP();
    const bool configured = EXIST;
    if (!configured)
        std::fprintf(stderr, "sola: cannot open %s in %s\n", CONFIGFILE,
                     platform::current_directory().c_str());
    // One server per data directory: a second one would corrupt the files.
    if (std::string why; !platform::lock_data_directory(PATH_DAT, why)) {
        CONSOLEDONE();
        std::fprintf(stderr, "sola: %s\n", why.c_str());
        return 1;
    }
    // Stamps keep two-digit years, read as 1990 to 2089.
    if (const int year = platform::local_time().year; year > 2089)
        FILEFAULT("the clock reads " + std::to_string(year) +
                  ": stamps hold the years 1990 to 2089, later dates compare as the 1990s");
    // 11. The five tasks.
    CREATETASK(CONSOLETASK, 0);
    for (int n = 1; n <= 3; ++n) CREATETASK(PORTTASK, n);
    CREATETASK(HOUSEKEEPTASK, 4);
    // 12. From here on EXIST means that the server is to end.
    EXIST = !EXIST;
    // 13. USER.DAT, created on the first start (which then ends). Not in a
    // directory that is no installation: no stray USER.DAT there.
    if (configured) LOADUSERS();
    // 14. and 15.
    CN = 0;
    GOTOXY(40, 8);
    WRITE(PMB ? "Use PMB" : "Use BBS");
    // 16. The message index, then the reject list.
    LOADINDEX();
    CHECKFWDNUM();

    DISPATCH();

    SHOWBANK(0);
    WRITELN("EXist SOLA....");
    std::fflush(stdout);
    return configured ? 0 : 1;
}

}  // namespace sola
