// The console task (task 0): the sysop's keyboard. Single control keys
// switch what the screen shows, log the sysop in, set the console callsign,
// ask the housekeeping task for its runs, start forwarding and end the
// server.
#pragma once

namespace sola {

// Entry of task 0; never returns. Keys typed ahead are all handled in one
// turn; the task yields only when no key is waiting (and inside the sysop's
// session, which reads its lines as any session does).
void CONSOLETASK();

}  // namespace sola
