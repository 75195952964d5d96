// Runs the operator's own shell on the terminal, as a terminal program's
// "leave for a moment" key does, and waits until it ends.
#pragma once

namespace sola::platform {

// $SHELL, or /bin/sh when it is unset or empty, started without arguments
// with our standard descriptors; the terminal's keyboard signals go to it,
// not to us, meanwhile. Its exit code, 128 + signal when a signal ended it,
// 127 when it could not be run, or -1 when no process could be made.
int run_user_shell();

}  // namespace sola::platform
