// Idle CPU of the server: `sola --headless` in a scratch installation with
// no channels, standard input an open pipe with nothing on it, measured from
// /proc/<pid>/stat over 10 seconds. Budget: under 1% of one core.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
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

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const auto bin = std::filesystem::canonical("/proc/self/exe").parent_path();
    const std::string sola = (bin / "sola").string();

    char tmpl[] = "/tmp/sola_idle_XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::filesystem::path dir = tmpl;
    std::ofstream(dir / "CONFIG.BBS") << "; an installation without channels\r\n";

    int in[2];
    if (pipe(in) != 0) return 1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    std::filesystem::current_path(dir);
    char* args[] = {const_cast<char*>(sola.c_str()), const_cast<char*>("--headless"), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, sola.c_str(), &fa, nullptr, args, environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", sola.c_str());
        return 1;
    }
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);

    std::this_thread::sleep_for(std::chrono::seconds(1));  // past start-up
    const long hz = sysconf(_SC_CLK_TCK);
    const long before = cpu_ticks(pid);
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const long after = cpu_ticks(pid);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - t0;

    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    close(in[1]);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);

    const double percent = 100.0 * (after - before) / hz / wall.count();
    std::printf("idle CPU of sola --headless over %.1f s: %.2f%% of one core (budget under 1%%)\n",
                wall.count(), percent);
    return 0;
}
