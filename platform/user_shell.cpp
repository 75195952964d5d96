// The shell through fork and exec. Like system(3), the caller ignores the
// keyboard's interrupt and quit meanwhile, so that a Ctrl-C in the shell
// does not end the program waiting for it.
#include "platform/user_shell.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace sola::platform {
namespace {

// An interactive shell with job control takes the terminal's foreground for
// its own process group; take it back, or our reads would stop us.
void take_foreground() {
    if (!::isatty(STDIN_FILENO) || ::tcgetpgrp(STDIN_FILENO) == ::getpgrp()) return;
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGTTOU);
    sigprocmask(SIG_BLOCK, &block, &old);
    ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

int run_user_shell() {
    const char* shell = std::getenv("SHELL");
    if (shell == nullptr || *shell == '\0') shell = "/bin/sh";

    struct sigaction ignore {
    }, old_int{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);

    int result = -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The shell gets the keyboard's signals as a shell should.
        signal(SIGINT, SIG_DFL);
        signal(SIGQUIT, SIG_DFL);
        ::execl(shell, shell, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid > 0) {
        int status = 0;
        pid_t r;
        while ((r = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        if (r == pid)
            result = WIFEXITED(status)     ? WEXITSTATUS(status)
                     : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                           : -1;
    }
    take_foreground();
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    return result;
}

}  // namespace sola::platform
