// The tool runs and the lock holder.
#include "support/tools.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dir_lock.h"

namespace sola::e2e {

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
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);  // drops the lock if this probe took it
    return held;
}

LockHolder::LockHolder(const std::string& datdir) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(ready[0]);
        std::string why;
        const char ok = platform::lock_data_directory(datdir, why) ? 'y' : 'n';
        if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
        for (;;) ::pause();  // until the test ends it
    }
    ::close(ready[1]);
    char ok = 'n';
    if (pid_ > 0 && ::read(ready[0], &ok, 1) == 1) holding_ = ok == 'y';
    ::close(ready[0]);
}

LockHolder::~LockHolder() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

}  // namespace sola::e2e
