// The status refresh's cost and the terminal's redraw rate. DISPSCREEN runs
// after every task switch, five times a cycle: with the status bank hidden
// it must cost next to nothing, and shown only a few short fields. A port
// that writes without pause must not make the terminal redraw more than a
// few dozen times a second.
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "common/console.h"
#include "common/soladef.h"
#include "common/texts.h"
#include "platform/console/screen_model.h"
#include "platform/console/terminal_renderer.h"
#include "server/core/status_screen.h"

using namespace sola;
using Clock = std::chrono::steady_clock;

namespace {

double ns_per_call(int calls) {
    const auto t0 = Clock::now();
    for (int i = 0; i < calls; ++i) {
        CN = static_cast<std::uint8_t>(i % 5);
        DISPSCREEN();
    }
    const auto t1 = Clock::now();
    CN = 0;
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / calls;
}

// The CPU time of this thread: a frame's cost without the waits of the
// terminal on the other side.
double cpu_ns() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

// A pseudo-terminal whose screen side is read and thrown away.
struct Pty {
    int master = -1, slave = -1;
    std::atomic<bool> stop{false};
    std::thread drain;
    Pty() {
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
            std::perror("openpty");
            std::exit(1);
        }
        drain = std::thread([this] {
            char buf[8192];
            while (!stop) {
                pollfd p{master, POLLIN, 0};
                if (::poll(&p, 1, 20) > 0 && ::read(master, buf, sizeof buf) <= 0) break;
            }
        });
    }
    ~Pty() {
        stop = true;
        drain.join();
        ::close(slave);
        ::close(master);
    }
};

}  // namespace

int main() {
    INITSOLADEF();
    LOADTEXTS();
    CONSOLEINIT(ConsoleMode::Memory);
    VERSION = "1.98h";
    DFREE = 84'945'846'272;
    TNCCONNECTED[1] = TNCCONNECTED[2] = TNCCONNECTED[3] = true;
    SHOWBANK(1);
    DRAWFRAME();
    constexpr int calls = 2'000'000;

    TEXTBANKNUMBER = 0;
    ns_per_call(calls / 10);
    const double hidden = ns_per_call(calls);
    TEXTBANKNUMBER = 1;
    ns_per_call(calls / 10);
    const double shown = ns_per_call(calls / 4);
    std::printf("DISPSCREEN, status bank hidden: %8.1f ns a call\n", hidden);
    std::printf("DISPSCREEN, status bank shown:  %8.1f ns a call (memory console)\n", shown);

    // The terminal renderer on a pseudo-terminal, the session bank shown and
    // written to without pause for two seconds.
    ::setenv("TERM", "xterm", 0);
    Pty pty;
    platform::ScreenModel model;
    auto term = platform::TerminalRenderer::open(model, pty.slave, pty.slave);
    if (!term) {
        std::fprintf(stderr, "cannot open the terminal renderer\n");
        return 1;
    }
    const std::string line = "QA1ABC> a line of traffic from a port, written as fast as it comes";
    const auto frames0 = term->frames();
    long writes = 0;
    const auto t0 = Clock::now();
    double secs = 0;
    while (secs < 2.0) {
        for (int i = 0; i < 100; ++i, ++writes) {
            model.write(line);
            model.end_line();
            term->flush();
        }
        secs = std::chrono::duration<double>(Clock::now() - t0).count();
    }
    const double redraws = static_cast<double>(term->frames() - frames0) / secs;

    // One frame of the idle status screen: the task arrow moved, two rows.
    model.show(1);
    term->flush();
    double frame_ns = 0;
    constexpr int frames = 60;
    for (int i = 0; i < frames; ++i) {
        model.go_to(37, 9 + i % 5);
        model.write("  ");
        model.go_to(37, 9 + (i + 1) % 5);
        model.write("->");
        std::this_thread::sleep_for(
            std::chrono::milliseconds(platform::TerminalRenderer::FRAME_MS));
        const double f0 = cpu_ns();
        term->flush();
        frame_ns += cpu_ns() - f0;
    }
    term->close();
    std::printf("terminal, one frame of the status bank with the arrow moved: %.1f us of CPU\n",
                frame_ns / frames / 1000);
    std::printf(
        "terminal, session bank written without pause: %.0f lines/s, %.1f redraws/s "
        "(bound: %d/s)\n",
        writes / secs, redraws, 1000 / platform::TerminalRenderer::FRAME_MS);
    return 0;
}
