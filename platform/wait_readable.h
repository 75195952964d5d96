// A bounded wait for input on one chosen descriptor. The idle sleep of
// io_wait.h watches every channel; a program that reads only one of them
// (the terminal reads its selected channel alone) must not be woken by the
// others' unread input.
#pragma once

namespace sola::platform {

// Sleeps until fd is readable or max_ms has passed; a negative fd just
// sleeps.
void wait_readable(int fd, int max_ms);

}  // namespace sola::platform
