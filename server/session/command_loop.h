// The command interpreter: the session of one logged-in station on port CN.
// It prompts, reads a line and dispatches on its first character until the
// station logs out, the link drops or the input times out. Users, the sysop
// at the console and partner BBSs (recognised by their system identifier
// line) all go through it.
#pragma once

namespace sola {

// Returns when CONN of the port is false; counts the session out of USERS.
void COMMANDLOOP();

}  // namespace sola
