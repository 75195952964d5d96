// Idle CPU of the server: `sola --headless` in a scratch installation whose
// three ports are TNCs of tncsim, ready and without callers, standard input
// an open pipe with nothing on it, measured from /proc/<pid>/stat over 10
// seconds. Budget: under 1% of one core. With --no-channels the installation
// has no DEVICE lines.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

extern char** environ;

namespace {

// utime + stime of a process, in clock ticks.
long cpu_ticks(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));  // after the command name
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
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
    const char* args[] = {tncsim.c_str(), "--tnc", "QA1BBS-1:0", "--tnc", "QA1BBS-2:0",
                          "--tnc", "QA1BBS-3:0", "--caller-port", "0", "--control-port", "0",
                          nullptr};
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
        device_lines += "DEVICE" + std::to_string(++port) + " rfc2217://127.0.0.1:" + number +
                        "\r\n";
    }
    if (port != 3) {
        std::fprintf(stderr, "tncsim did not report three TNCs:\n%s", said.c_str());
        std::exit(1);
    }
    return pid;
}

int main(int argc, char** argv) {
    const bool channels = !(argc > 1 && std::string(argv[1]) == "--no-channels");
    const int seconds = argc > 1 + !channels ? std::atoi(argv[1 + !channels]) : 10;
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

    std::this_thread::sleep_for(std::chrono::seconds(1));  // past start-up
    const long hz = sysconf(_SC_CLK_TCK);
    const long before = cpu_ticks(pid);
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const long after = cpu_ticks(pid);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - t0;

    // Still running means the figure is the idle server's; SIGTERM ends it with 0.
    const bool alive = waitpid(pid, &status, WNOHANG) == 0;
    kill(pid, SIGTERM);
    rusage life{};
    if (alive) wait4(pid, &status, 0, &life);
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

    const double percent = 100.0 * static_cast<double>(after - before) / hz / wall.count();
    const double life_s = static_cast<double>(life.ru_utime.tv_sec + life.ru_stime.tv_sec) +
                          static_cast<double>(life.ru_utime.tv_usec + life.ru_stime.tv_usec) / 1e6;
    std::printf("idle CPU of sola --headless, %s, over %.1f s: %.2f%% of one core "
                "(budget under 1%%)\n",
                channels ? "three TNCs ready" : "no channels", wall.count(), percent);
    // Finer than clock ticks: the whole life, start-up included, so an upper bound.
    std::printf("  whole run (start-up included) %.3f s of CPU in %.1f s: at most %.3f%%\n", life_s,
                wall.count() + 1, 100.0 * life_s / (wall.count() + 1));
    return 0;
}
