// Debian's FBB daemon (xfbbd) as a yardstick for the idle figure: a private
// installation with one telnet port on loopback and no partners, created
// the unattended way (the first run answers its questions from `yes`) and
// started in a session of its own. Used only when the package is there.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace sola::bench {

inline constexpr const char* XFBBD = "/usr/sbin/xfbbd";
inline constexpr const char* FBB_LIB = "/usr/lib/x86_64-linux-gnu/fbb";
inline constexpr const char* FBB_ETC = "/etc/ax25/fbb";

inline bool xfbbd_installed() {
    return ::access(XFBBD, X_OK) == 0 && std::filesystem::is_directory(FBB_LIB);
}

// Writes the files xfbbd needs under dir (keep it short: a long path can
// overflow a buffer of xfbbd's) for a telnet port on 127.0.0.1:tcp_port.
inline void write_fbb_installation(const std::filesystem::path& dir, int tcp_port) {
    namespace fs = std::filesystem;
    const fs::path data = dir / "data", conf = dir / "conf";
    for (const char* sub : {"docs", "log", "wp", "oldmail", "sat", "fbbdos/yapp"})
        fs::create_directories(data / sub);
    for (int i = 0; i <= 9; ++i) {
        fs::create_directories(data / "mail" / ("mail" + std::to_string(i)));
        fs::create_directories(data / "binmail" / ("mail" + std::to_string(i)));
    }
    fs::create_directories(conf);
    for (const char* f : {"lang", "cron.sys", "langue.sys", "redist.sys", "themes.sys"})
        fs::copy(fs::path(FBB_ETC) / f, conf / f, fs::copy_options::recursive);
    const std::string d = data.string(), lib = FBB_LIB;
    std::ofstream(conf / "fbb.conf")
        << "version = FBB7.00\ncallsign = QB1FBB.XX.EU\nssid = 0\nqral = JJ00AA\n"
        << "city = Nowhere\nname = Bench\nsysop = QB1FBB\n"
        << "data = " << d << "\nconfig = " << conf.string() << "\nmessages = " << d
        << "/mail\ncompressed = " << d << "/binmail\nfbbdos = *,*," << d
        << "/fbbdos,*,*,*,*,*\nyapp = " << d << "/fbbdos/yapp\ndocs = " << d << "/docs\n"
        << "pg = " << lib << "/pg\nfdir = " << lib << "/filter\nsdir = " << lib
        << "/server\ntdir = " << lib << "/tool\nimport = " << d
        << "/mail/mail.in\n"
        // housekeeping 99: the default ends the daemon every night.
        << "logs = OK\ntest = NO\nfbbfwd = OK 160\nmask = 3616\nsecurity = 0 4 59\n"
        << "warning = 255\nhousekeeping = 99\nlocaltime = 0\nmaxbids = 30000\n"
        << "timeout = 10 20\nlifetime = 30\n";
    // One COM line of interface 9 (TCP: the address binds, the port in the
    // baud column), the file-forward TNC 0 and one telnet TNC of 4 channels.
    std::ofstream(conf / "port.sys")
        << "  1      1\n 1   9  127.0.0.1  " << tcp_port << "\n"
        << "  0   0    0   0        0     0     0     0      00/01   ----  File-fwd.\n"
        << "  1   4    1   0        250   2     2     10     00/01   TU    Telnet\n";
    std::ofstream(conf / "forward.sys") << "# no partners\n";
    std::ofstream bbs(conf / "bbs.sys");
    bbs << "01 QA1BBS\n";
    for (int i = 2; i <= 80; ++i) bbs << (i < 10 ? "0" : "") << i << " \n";
    std::ofstream(conf / "passwd.sys") << "password\n";
    std::ofstream(conf / "reject.sys") << "# nothing refused\n";
}

// Runs xfbbd with FBBCONF set in a session of its own, output to a log in
// dir; standard input a pipe of "Y" answers, or /dev/null.
inline pid_t spawn_xfbbd(const std::filesystem::path& dir, const char* flags, bool answer_yes) {
    const std::string conf = "FBBCONF=" + (dir / "conf" / "fbb.conf").string();
    const std::string log = (dir / (answer_yes ? "init.log" : "run.log")).string();
    int yes[2] = {-1, -1};
    if (answer_yes && ::pipe(yes) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (answer_yes) {
        posix_spawn_file_actions_adddup2(&fa, yes[0], 0);
        posix_spawn_file_actions_addclose(&fa, yes[1]);
    } else {
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    posix_spawnattr_t at;
    posix_spawnattr_init(&at);
    posix_spawnattr_setflags(&at, POSIX_SPAWN_SETSID);
    std::string env_conf = conf;
    char* envp[] = {env_conf.data(), const_cast<char*>("PATH=/usr/sbin:/usr/bin:/bin"), nullptr};
    char* args[] = {const_cast<char*>(XFBBD), const_cast<char*>(flags), const_cast<char*>("-n"),
                    nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, XFBBD, &fa, &at, args, envp) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&at);
    if (answer_yes) {
        ::close(yes[0]);
        // Its questions come one by one; answers queued ahead serve them.
        const std::string ys(2000, 'Y');
        std::string lines;
        for (const char c : ys) (lines += c) += '\n';
        [[maybe_unused]] const ssize_t n = ::write(yes[1], lines.data(), lines.size());
        ::close(yes[1]);
    }
    return pid;
}

// Creates the installation, lets the first run make the data files, and
// starts the daemon. Gives its pid, or -1.
inline pid_t start_xfbbd(const std::filesystem::path& dir, int tcp_port) {
    write_fbb_installation(dir, tcp_port);
    const pid_t init = spawn_xfbbd(dir, "-i", true);
    if (init < 0) return -1;
    // It ends once the files exist; one that hangs on a question is ended.
    int status = 0;
    for (int waited = 0; ::waitpid(init, &status, WNOHANG) == 0; ++waited) {
        if (waited == 300) {
            ::kill(init, SIGKILL);
            ::waitpid(init, &status, 0);
            return -1;
        }
        ::usleep(100000);
    }
    return spawn_xfbbd(dir, "-v", false);
}

}  // namespace sola::bench
