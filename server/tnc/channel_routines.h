// The channel routines: every serial operation acts on the channel of the
// running task, CN (no routine takes a port); on task 0 they answer for the
// keyboard and the console screen instead. Also the console monitor, which
// shows on the screen the traffic of the task numbered CRTF.
#pragma once

#include <string_view>

#include "common/port_channels.h"

namespace sola {

// CHANNEL, GETSTAT, SETBAUD, FLOWCTRL, FLUSH, RSLOC, RSREADY and the port
// channels themselves are shared with the terminal: common/port_channels.h.
void RSINIT();
// The port task's first action: opens DEVICE[CN] (no DEVICE line: no
// channel) and sets it up at BAUDRATE[CN].
void RSOPEN();
void CLEARERROR();
// Around disk writes: a held channel sends nothing until released.
void RSHOLD();
void RSRELEASE();

bool CTSON();
// The link of the port's session: once its carrier has dropped, and after
// LOGOUT, it is off whatever the carrier says, until the port claims a
// link again.
bool LINKON();
// True once after the port's device was opened again or its connection
// made again (the first time included).
bool CHANNELRENEWED();
// The carrier line itself, whoever the link belongs to.
bool CARRIERON();
// LOGOUT gives the link up; taking a caller's connect or dialling a
// partner claims it.
void RELEASELINK();
void CLAIMLINK();
bool TNCPRESENT();
bool DSRON();
// True once after the port's TNC was absent at some moment since the last
// call: found absent, or gone and back between two looks. Whatever was
// sent to it meanwhile, its start included, is lost.
bool TNCWASABSENT();

// Every loop that reads from a channel yields at least this often, so that
// a device or a partner that never pauses cannot hold up the other ports.
inline constexpr int BYTESPERTURN = 255;

// The next byte of the running task (on a port only after RSLOC said so).
char READCHAR(bool show);
// One byte to the running task's port, unless a filter drops it; waits,
// yielding, while CTS is off or the transmitter is busy.
void SENDCHAR(char c, bool show);

// The console monitor: only when CRTF = CN; the colour goes back to white.
void CRTOUT(std::string_view text, int colour);
void CRTOUTLN(std::string_view text, int colour);
// Erases the column before the cursor; writes blanks to the next tab stop.
void MONITORERASE();
void MONITORTAB();

}  // namespace sola
