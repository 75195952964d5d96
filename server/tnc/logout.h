// The end of a session on the running task's port, whoever ends it.
#pragma once

namespace sola {

// Brings the TNC back to command mode, clears the session (CONN, CONCALL,
// FWDRECV), disconnects the station and renews the mail beacon.
void LOGOUT();

}  // namespace sola
