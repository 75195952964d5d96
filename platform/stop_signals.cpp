// Stop signals without SA_RESTART, so that a poll() in the idle sleep
// returns at once with EINTR; and one that comes just before the poll
// still ends it through the sleep's self-pipe.
#include "platform/stop_signals.h"

#include <signal.h>

#include <initializer_list>

#include "platform/io_wait.h"

namespace sola::platform {

namespace {
volatile sig_atomic_t requested = 0;
void on_stop(int) {
    requested = 1;
    interrupt_sleep();
}
}  // namespace

void install_stop_signals() {
    struct sigaction sa {};
    sa.sa_handler = on_stop;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

bool stop_requested() {
    return requested != 0;
}

}  // namespace sola::platform
