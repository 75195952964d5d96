// fork and exec with three pipes; output is drained with poll() whenever a
// test looks at it or waits, and the output pipes are made as large as the
// host allows, so that a chatty program between two looks does not block on
// a full pipe.
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

// Runs a child program with its standard streams on pipes and keeps scratch directories for it.
// The constructor forks and execs; after that nothing reads in the background, so output reaches
// out_ and err_ when out(), err() or a wait calls pump(). The exit status is collected by reap()
// and kept in status_, which signal(), running() and wait() go by. TempDir removes its directory
// on destruction, so it must outlive the programs that work in it.
extern char** environ;

namespace sola::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because the result goes to poll(), where a negative timeout means wait for ever.
int ms_left(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void nonblocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

std::string program_path(std::string_view name) {
    // Without SOLA_BIN_DIR (a benchmark started by hand) the programs are
    // the ones built beside the running one.
    const char* dir = std::getenv("SOLA_BIN_DIR");
    const std::string here = dir ? dir : std::filesystem::canonical("/proc/self/exe").parent_path();
    return here + "/" + std::string(name);
}

ProcessOptions headless_server(const std::string& cwd) {
    ProcessOptions o;
    o.program = program_path("sola");
    o.args = {"--headless"};
    o.cwd = cwd;
    o.stdin_pipe = false;
    return o;
}

Process::Process(ProcessOptions o) {
    // A program may end before it reads what the test gives it: the write
    // then fails with EPIPE instead of killing the test.
    ::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    // Close-on-exec keeps the child from inheriting the parent's ends: holding in[1] itself, it
    // would never see end of file on its input. The dup2() copies below do not carry the flag.
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC))
        throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
    for (int fd : {out[1], err[1]}) ::fcntl(fd, F_SETPIPE_SZ, 1 << 20);

    // Keyed by name so that o.env replaces: PATH=/a from environ and PATH=/b from the options
    // leave the one entry PATH=/b.
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        env[kv.substr(0, kv.find('='))] = kv;
    }
    for (const auto& kv : o.env) env[kv.substr(0, kv.find('='))] = kv;
    std::vector<std::string> envs;
    for (auto& [k, kv] : env) envs.push_back(kv);
    // These arrays point into envs, o.program and o.args, so those strings must not change or move
    // before execve().
    std::vector<char*> envp, argv;
    for (auto& s : envs) envp.push_back(s.data());
    envp.push_back(nullptr);
    argv.push_back(o.program.data());
    for (auto& a : o.args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The allocations are done before the fork: in a process with several threads the child may
    // call just async-signal-safe functions until it execs.
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
    if (pid_ == 0) {
        ::signal(SIGPIPE, SIG_DFL);  // the program as a shell would start it
        if (o.stdin_pipe) {
            ::dup2(in[0], 0);
        } else {
            const int null = ::open("/dev/null", O_RDONLY);
            ::dup2(null, 0);
        }
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        if (!o.cwd.empty() && ::chdir(o.cwd.c_str()) != 0) _exit(126);
        ::execve(o.program.c_str(), argv.data(), envp.data());
        // A failed exec shows up as exit code 127 from wait(), not as an exception; _exit() skips
        // the exit handlers and buffers copied from the test.
        _exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // The child's ends are closed in the parent by now. With out[1] still open here, read() would
    // report no end of file and wait() would not return.
    in_ = in[1];
    out_fd_ = out[0];
    err_fd_ = err[0];
    if (!o.stdin_pipe) close_stdin();
    nonblocking(out_fd_);
    nonblocking(err_fd_);
}

Process::~Process() {
    if (running()) {
        signal(SIGKILL);
        reap(0);
    }
    close_stdin();
    if (out_fd_ >= 0) ::close(out_fd_);
    if (err_fd_ >= 0) ::close(err_fd_);
}

void Process::write_stdin(std::string_view bytes) {
    while (in_ >= 0 && !bytes.empty()) {
        const ssize_t n = ::write(in_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // A child that has closed its input leads here through EPIPE; the remaining bytes are
        // dropped without an error.
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void Process::close_stdin() {
    if (in_ >= 0) ::close(in_);
    in_ = -1;
}

void Process::pump(int timeout_ms) {
    pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
    if (::poll(fds, 2, timeout_ms) <= 0) return;
    char buf[4096];
    for (int i = 0; i < 2; ++i) {
        // A reference, so that the -1 below lands in the member; poll() skips negative descriptors
        // and the waits take -1 as end of output.
        int& fd = i == 0 ? out_fd_ : err_fd_;
        // POLLHUP may come without POLLIN once the writer is gone, and read() must still run to
        // return the 0 that closes the descriptor.
        if (fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) {
                (i == 0 ? out_ : err_).append(buf, static_cast<std::size_t>(n));
                continue;
            }
            if (n == 0) {
                ::close(fd);
                fd = -1;
            }
            break;
        }
    }
}

const std::string& Process::out() {
    pump(0);
    return out_;
}

const std::string& Process::err() {
    pump(0);
    return err_;
}

bool Process::wait_for_out(const std::function<bool(const std::string&)>& pred, int timeout_ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        pump(0);
        if (pred(out_)) return true;
        // Tested after pred, so a timeout of 0 still gets one look; with both pipes closed out_
        // cannot grow any more.
        if (ms_left(end) == 0 || (out_fd_ < 0 && err_fd_ < 0)) return false;
        pump(std::min(ms_left(end), 20));
    }
}

bool Process::wait_for_out(std::string_view text, int timeout_ms) {
    return wait_for_out([text](const std::string& o) { return o.find(text) != std::string::npos; },
                        timeout_ms);
}

bool Process::reap(int options) {
    // waitpid() yields the status once, so it is kept; asking again would fail and make an ended
    // program look as if it ran.
    if (status_) return true;
    int st = 0;
    const pid_t r = ::waitpid(pid_, &st, options);
    if (r != pid_) return false;
    // A program killed by SIGKILL (9) gives 137.
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return true;
}

bool Process::running() {
    return !reap(WNOHANG);
}

std::optional<int> Process::wait(int timeout_ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!reap(WNOHANG)) {
        if (ms_left(end) == 0) return std::nullopt;
        // Draining while waiting matters: a child blocked on a full pipe would not get to its
        // exit.
        pump(std::min(ms_left(end), 10));
    }
    while (out_fd_ >= 0 || err_fd_ >= 0) pump(100);  // the rest of the output
    return status_;
}

void Process::signal(int sig) {
    // After the reap the kernel may give the same number to another process.
    if (!status_) ::kill(pid_, sig);
}

TempDir::TempDir() {
    char tmpl[] = "/tmp/sola_e2e_XXXXXX";
    if (!::mkdtemp(tmpl)) throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
    path_ = tmpl;
}

TempDir::~TempDir() {
    // With an error code remove_all() reports file errors there instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::operator/(std::string_view name) const {
    return path_ + "/" + std::string(name);
}

void TempDir::write(std::string_view name, std::string_view bytes) const {
    const std::filesystem::path p = *this / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string TempDir::read(std::string_view name) const {
    // A file that cannot be opened reads as an empty string.
    std::ifstream f(*this / name, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool TempDir::exists(std::string_view name) const {
    return std::filesystem::exists(*this / name);
}

bool TempDir::is_dir(std::string_view name) const {
    return std::filesystem::is_directory(*this / name);
}

bool TempDir::wait_for_line(std::string_view name, int timeout_ms) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (exists(name) && read(name).find('\n') != std::string::npos) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void TempDir::make_dir(std::string_view name) const {
    std::filesystem::create_directories(*this / name);
}

std::vector<std::string> TempDir::list(std::string_view name) const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(*this / name))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace sola::e2e
