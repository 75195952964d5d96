// The idle sleep: the descriptors that can bring input (channels, the
// keyboard) register here, and the dispatcher sleeps in poll() on all of
// them when a whole cycle found nothing to do.
#pragma once

namespace sola::platform {

void watch_fd(int fd);
void unwatch_fd(int fd);

// Sleeps until a watched descriptor is readable or max_ms has passed.
void sleep_until_input(int max_ms);

}  // namespace sola::platform
