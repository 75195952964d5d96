// Idle CPU of the server: `sola --headless` in a scratch installation whose
// three ports are TNCs of tncsim, ready and without callers, standard input
// an open pipe with nothing on it, measured over 60 seconds (or the number
// given) from the scheduler's run time of its threads. Budget:
// under 1% of one core. Where Debian's fbb is installed, its daemon xfbbd
// (one telnet port, no partners) idles beside it over the same window, and
// the two figures are compared. Wake-ups are the voluntary context
// switches: each idle sleep that ends is one. With --no-channels the
// installation has no DEVICE lines.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "bench/xfbbd_idle.h"

extern char** environ;

namespace {

// What a process has used so far: CPU in nanoseconds (every thread of it)
// and its voluntary context switches. /proc/<pid>/task/<tid>/sched gives
// the run time to the nanosecond (in ms with six decimals); the clock ticks
// of /proc/<pid>/stat are 10 ms, too coarse for an idle process.
struct Usage {
    double cpu_ns = 0;
    long wakeups = 0;
};

Usage usage_of(pid_t pid) {
    Usage u;
    const std::string proc = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator(proc, ec)) {
        std::ifstream sched(task.path() / "sched");
        for (std::string line; std::getline(sched, line);) {
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            const std::string value = line.substr(colon + 1);
            if (line.starts_with("se.sum_exec_runtime")) u.cpu_ns += std::stod(value) * 1e6;
            if (line.starts_with("nr_voluntary_switches")) u.wakeups += std::stol(value);
        }
    }
    return u;
}

struct Figure {
    double percent = 0;
    double cpu_ms = 0;
    double wakeups_per_s = 0;
};

Figure figure(const Usage& before, const Usage& after, double seconds) {
    const double ns = after.cpu_ns - before.cpu_ns;
    return {100.0 * ns / 1e9 / seconds, ns / 1e6,
            static_cast<double>(after.wakeups - before.wakeups) / seconds};
}

// A loopback TCP port nobody listens on just now.
int free_tcp_port() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

}  // namespace

// Starts sola --headless in the working directory with standard input the
// read end of `in` (or /dev/null) and standard output discarded.
pid_t start_sola(const std::string& sola, int in_read, int in_write) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (in_read >= 0) {
        posix_spawn_file_actions_adddup2(&fa, in_read, 0);
        posix_spawn_file_actions_addclose(&fa, in_write);
    } else {
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    char* args[] = {const_cast<char*>(sola.c_str()), const_cast<char*>("--headless"), nullptr};
    pid_t pid = 0;
    const int r = posix_spawn(&pid, sola.c_str(), &fa, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&fa);
    if (r != 0) {
        std::fprintf(stderr, "cannot start %s\n", sola.c_str());
        std::exit(1);
    }
    return pid;
}

// Starts tncsim with three TNCs on free loopback ports and gives back the
// CONFIG.BBS lines that point the ports at them.
pid_t start_tncsim(const std::string& tncsim, std::string& device_lines) {
    int out[2];
    if (pipe(out) != 0) std::exit(1);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    const char* args[] = {
        tncsim.c_str(), "--tnc",         "QA1BBS-1:0", "--tnc",          "QA1BBS-2:0", "--tnc",
        "QA1BBS-3:0",   "--caller-port", "0",          "--control-port", "0",          nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, tncsim.c_str(), &fa, nullptr, const_cast<char**>(args), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", tncsim.c_str());
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    std::string said;
    char buf[256];
    while (said.find("ready\n") == std::string::npos) {
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        said.append(buf, static_cast<std::size_t>(n));
    }
    std::istringstream lines(said);
    int port = 0;
    for (std::string kind; lines >> kind;) {
        if (kind != "tnc") continue;
        std::string call, number;
        lines >> call >> number;
        device_lines +=
            "DEVICE" + std::to_string(++port) + " rfc2217://127.0.0.1:" + number + "\r\n";
    }
    if (port != 3) {
        std::fprintf(stderr, "tncsim did not report three TNCs:\n%s", said.c_str());
        std::exit(1);
    }
    return pid;
}

int main(int argc, char** argv) {
    const bool channels = !(argc > 1 && std::string(argv[1]) == "--no-channels");
    const int seconds = argc > 1 + !channels ? std::atoi(argv[1 + !channels]) : 60;
    const auto bin = std::filesystem::canonical("/proc/self/exe").parent_path();
    const std::string sola = (bin / "sola").string();

    char tmpl[] = "/tmp/sola_idle_XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::filesystem::path dir = tmpl;
    std::string config = "BBS QA1BBS\r\nTNC " + dir.string() + "/\r\n";
    pid_t sim = -1;
    if (channels) sim = start_tncsim((bin / "tncsim").string(), config);
    std::ofstream(dir / "CONFIG.BBS") << config;
    std::filesystem::current_path(dir);

    // The first start of an installation makes its files and ends.
    int status = 0;
    waitpid(start_sola(sola, -1, -1), &status, 0);

    int in[2];
    if (pipe(in) != 0) return 1;
    const pid_t pid = start_sola(sola, in[0], in[1]);
    close(in[0]);

    char fbb_tmpl[] = "/tmp/fbbXXXXXX";  // short: xfbbd's paths have little room
    pid_t fbb = -1;
    if (sola::bench::xfbbd_installed() && mkdtemp(fbb_tmpl))
        fbb = sola::bench::start_xfbbd(fbb_tmpl, free_tcp_port());

    std::this_thread::sleep_for(std::chrono::seconds(3));  // past both start-ups
    const Usage sola_before = usage_of(pid);
    const Usage fbb_before = fbb > 0 ? usage_of(fbb) : Usage{};
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const Usage sola_after = usage_of(pid);
    const Usage fbb_after = fbb > 0 ? usage_of(fbb) : Usage{};
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - t0;

    // Still running means the figure is the idle server's; SIGTERM ends it with 0.
    const bool alive = waitpid(pid, &status, WNOHANG) == 0;
    const bool fbb_alive = fbb > 0 && waitpid(fbb, nullptr, WNOHANG) == 0;
    kill(pid, SIGTERM);
    if (alive) waitpid(pid, &status, 0);
    if (fbb > 0) {
        kill(fbb, SIGTERM);
        waitpid(fbb, nullptr, 0);
        std::filesystem::remove_all(fbb_tmpl);
    }
    if (sim > 0) {
        kill(sim, SIGTERM);
        waitpid(sim, nullptr, 0);
    }
    close(in[1]);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    if (!alive || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "sola did not stay up until SIGTERM\n");
        return 1;
    }

    const Figure s = figure(sola_before, sola_after, wall.count());
    std::printf(
        "idle CPU of sola --headless, %s, over %.1f s: %.4f%% of one core (%.2f ms), "
        "%.2f wake-ups/s (budget under 1%%)\n",
        channels ? "three TNCs ready" : "no channels", wall.count(), s.percent, s.cpu_ms,
        s.wakeups_per_s);
    if (fbb_alive) {
        const Figure f = figure(fbb_before, fbb_after, wall.count());
        std::printf(
            "idle CPU of xfbbd (FBB), telnet port only, same window: %.4f%% of one core "
            "(%.2f ms), %.2f wake-ups/s\n",
            f.percent, f.cpu_ms, f.wakeups_per_s);
        std::printf("  sola / FBB: %.3f (goal: at most 1)\n",
                    f.percent > 0 ? s.percent / f.percent : 0.0);
    } else if (fbb > 0) {
        std::printf("xfbbd did not stay up: no comparison (see its log)\n");
    } else {
        std::printf("Debian's fbb is not installed: no comparison\n");
    }
    return 0;
}
