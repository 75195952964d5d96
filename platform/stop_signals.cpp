// Stop signals without SA_RESTART, so that a poll() in the idle sleep
// returns at once with EINTR.
#include "platform/stop_signals.h"

#include <signal.h>

#include <initializer_list>

namespace sola::platform {

namespace {
volatile sig_atomic_t requested = 0;
void on_stop(int) {
    requested = 1;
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
