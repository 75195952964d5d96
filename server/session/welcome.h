// The login of a session: the system identifier line and, in normal mode,
// the greeting with the previous login, the message count, the users and
// the boards with new messages.
#pragma once

namespace sola {

// For the session of port CN (0: the sysop at the console), just before
// the command interpreter takes over.
void WELCOME();

}  // namespace sola
