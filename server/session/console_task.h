// The console task (task 0): the sysop's keyboard. Single control keys
// switch what the screen shows, log the sysop in, set the console callsign,
// ask the housekeeping task for its runs and end the server.
#pragma once

namespace sola {

// The keys the console acts on; any other key is ignored.
enum ConsoleKey : char {
    KEY_STATUS = 0x01,  // Ctrl-A: the status screen
    KEY_WATCH1 = 0x02,  // Ctrl-B, Ctrl-C, Ctrl-D: follow port 1, 2 or 3
    KEY_WATCH3 = 0x04,
    KEY_LOGIN = 0x05,     // Ctrl-E: the sysop's session
    KEY_FORWARD = 0x06,   // Ctrl-F: start a forwarding run
    KEY_EXPIRE = 0x0B,    // Ctrl-K: delete old messages now
    KEY_RELOCATE = 0x12,  // Ctrl-R: re-assign every message to its board
    KEY_CALLSIGN = 0x15,  // Ctrl-U: the console callsign
    KEY_SHUTDOWN = 0x18,  // Ctrl-X: orderly shutdown
    KEY_END = 0x1A,       // Ctrl-Z: end at once
};

// Entry of task 0; never returns. Keys typed ahead are all handled in one
// turn; the task yields only when no key is waiting (and inside the sysop's
// session, which reads its lines as any session does).
void CONSOLETASK();

// What one key does.
void CONSOLEKEY(char key);

// The sysop's session on port 0 (Ctrl-E), from login to logout.
void SYSOPSESSION();

}  // namespace sola
