// The channel routines: every serial operation acts on the channel of the
// running task, CN (no routine takes a port); on task 0 they answer for the
// keyboard and the console screen instead. Also the console monitor, which
// shows on the screen the traffic of the task numbered CRTF.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/serial/channel.h"

namespace sola {

// The old service function code with the channel selector of the running
// task: unchanged on port 1, OR 0800h on port 2, OR 1000h on port 3, else 0.
std::uint16_t CHANNEL(std::uint16_t code);
// The status byte of the channel: bit 0 transmitter ready, bit 2
// transmitter empty, bit 4 overrun, bit 7 DSR; FFh when it does not exist.
std::uint8_t GETSTAT();

void SETBAUD(int rate);  // 1200, 2400, 4800 or 9600; anything else runs at 1200
void FLOWCTRL(bool on);
void FLUSH();
void RSINIT();
// The port task's first action: opens DEVICE[CN] (no DEVICE line: no
// channel) and sets it up at BAUDRATE[CN].
void RSOPEN();
void CLEARERROR();
// Around disk writes: a held channel sends nothing until released.
void RSHOLD();
void RSRELEASE();

bool RSLOC();    // a byte waiting (task 0: a key)
bool RSREADY();  // transmitter ready and empty
bool CTSON();
bool LINKON();
bool TNCPRESENT();
bool DSRON();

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

// Gives port 1..3 a channel (RSOPEN does it from DEVICE; tests attach their
// own); nullptr leaves the port without one.
void ATTACHCHANNEL(int port, std::unique_ptr<platform::Channel> channel);
platform::Channel* PORTCHANNEL(int port);

}  // namespace sola
