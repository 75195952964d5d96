// The tool runs and the lock probe.
#include "support/tools.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dir_lock.h"

namespace sola::e2e {

// Runs a tool to its end in an installation directory, collecting exit code and output, and probes
// a directory lock by trying to take it without waiting.
ToolRun run_tool(const std::string& program, const TempDir& dir,
                 const std::vector<std::string>& args, const std::string& input) {
    ProcessOptions o;
    o.program = program_path(program);
    o.args = args;
    o.cwd = dir.path();
    Process p(o);
    p.write_stdin(input);
    p.close_stdin();
    ToolRun r;
    r.code = p.wait(20000).value_or(-1);
    r.out = p.out();
    r.err = p.err();
    return r;
}

bool lock_held(const TempDir& dir, const std::string& datdir) {
    const std::string path = dir / (datdir + platform::DIR_LOCK_NAME);
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    // A lock file that cannot be opened counts as not held.
    if (fd < 0) return false;
    // Only EWOULDBLOCK means another holder; flock failing otherwise gives false.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);  // drops the lock if this probe took it
    return held;
}

}  // namespace sola::e2e
