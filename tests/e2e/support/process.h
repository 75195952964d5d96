// A program started the way a sysop or a service manager starts it, for
// the end-to-end tests: arguments, environment, working directory, a pipe to
// its standard input, and its standard output and error collected.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sola::e2e {

// The path of a built program: $SOLA_BIN_DIR/name, else beside the running one.
std::string program_path(std::string_view name);

struct ProcessOptions {
    std::string program;            // a path
    std::vector<std::string> args;  // without argv[0]
    std::vector<std::string> env;   // "NAME=value", added to (or replacing in) ours
    std::string cwd;                // empty: ours
    bool stdin_pipe = true;         // false: standard input is /dev/null
};

// `sola --headless` in an installation directory, standard input closed, as
// a service manager starts it.
ProcessOptions headless_server(const std::string& cwd);

class Process {
  public:
    explicit Process(ProcessOptions options);
    ~Process();  // kills the program if it still runs
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }

    void write_stdin(std::string_view bytes);
    void close_stdin();

    // What the program wrote so far (reads what is waiting, never blocks).
    const std::string& out();
    const std::string& err();

    // Waits until pred(out) holds or timeout_ms passes; true when it held.
    bool wait_for_out(const std::function<bool(const std::string&)>& pred, int timeout_ms);
    bool wait_for_out(std::string_view text, int timeout_ms);

    // Waits for the end; the exit code, or 128 + signal when killed by one;
    // nothing when it still runs after timeout_ms.
    std::optional<int> wait(int timeout_ms);

    void signal(int sig);
    bool running();

  private:
    void pump(int timeout_ms);
    bool reap(int options);

    pid_t pid_ = -1;
    int in_ = -1, out_fd_ = -1, err_fd_ = -1;
    std::string out_, err_;
    std::optional<int> status_;
};

// A scratch installation directory, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(std::string_view name) const;
    // Writes a file (parents made), bytes exactly as given.
    void write(std::string_view name, std::string_view bytes) const;
    std::string read(std::string_view name) const;
    bool exists(std::string_view name) const;
    bool is_dir(std::string_view name) const;
    // Waits until the file holds at least one whole line (a shell makes the
    // file of a redirection before the command has written to it).
    bool wait_for_line(std::string_view name, int timeout_ms) const;
    void make_dir(std::string_view name) const;
    // The names in a directory of it, sorted.
    std::vector<std::string> list(std::string_view name = ".") const;

  private:
    std::string path_;
};

}  // namespace sola::e2e
