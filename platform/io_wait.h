// The idle sleep: the descriptors that can bring input (channels, the
// keyboard) register here, and the dispatcher sleeps in poll() on all of
// them when the tasks found nothing to do. A back end that must act at a
// time of its own (a reconnection, a frame to draw) sets a wake-up; one
// whose news brings no input (the modem lines of a tty) registers a probe
// that the sleep looks at now and then. Nothing else ends the sleep, so an
// idle server costs no wake-ups it does not need.
#pragma once

#include <cstdint>
#include <functional>

namespace sola::platform {

void watch_fd(int fd);
void unwatch_fd(int fd);

// The next sleep ends by at_ms (steady_ms) at the latest. One wake-up per
// owner: a later call replaces it; it is forgotten once a sleep has seen
// it due.
void wake_at(const void* owner, std::int64_t at_ms);
void cancel_wake(const void* owner);

// A probe that answers true when its owner has news to act on. While any
// is registered the sleep asks each of them every PROBE_MS.
inline constexpr int PROBE_MS = 100;
void watch_probe(const void* owner, std::function<bool()> probe);
void unwatch_probe(const void* owner);

// Ends the present or next sleep at once; safe in a signal handler.
void interrupt_sleep();

// Sleeps until a watched descriptor is readable, a wake-up is due, a probe
// has news or max_ms has passed (-1: no limit of its own; then it returns
// at once when nothing is watched at all).
void sleep_until_input(int max_ms);

}  // namespace sola::platform
