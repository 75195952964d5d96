// kotori3: the TNC terminal, run in an installation directory. No
// arguments but --help.
#include <cstdio>
#include <cstring>

#include "common/console.h"
#include "common/soladef.h"
#include "common/texts.h"
#include "terminal/kotori.h"

namespace {

// Runs the terminal between console setup and teardown, or answers an argument with the usage text
// before any setup is done.
constexpr const char* USAGE =
    "usage: kotori3\n"
    "Talks to the TNCs named by the DEVICE1 to DEVICE3 lines of CONFIG.BBS in the\n"
    "working directory. ESC and a key make a command (ESC H lists them, ESC Q quits).\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
        if (!help) std::fprintf(stderr, "kotori3: unexpected argument '%s'\n", argv[1]);
        // Requested help goes to stdout with exit code 0; any other first argument sends the same
        // text to stderr with code 2.
        std::fputs(USAGE, help ? stdout : stderr);
        return help ? 0 : 2;
    }
    sola::INITSOLADEF();
    sola::LOADTEXTS();
    sola::CONSOLEINIT(sola::ConsoleMode::Terminal);
    // The exit code is kept so that CONSOLEDONE runs before main returns.
    const int code = sola::kotori::KOTORI();
    sola::CONSOLEDONE();
    return code;
}
