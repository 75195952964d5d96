// KOTORI3, the TNC terminal: what the operator types goes to the TNC of the
// selected channel, what the TNC sends is shown. ESC and one more key make
// a command: select a channel or its speed, upload, capture, send the TNC
// parameter file, help, a shell, quit. One loop polls the keyboard and the
// selected channel; the other channels stay open but are not read.
#pragma once

namespace sola::kotori {

inline char TX_CHAR = 0;   // the key just typed
inline char REC_CHAR = 0;  // the byte just received

// The start: screen, status window, channels from CONFIG.BBS at 9600 bit/s,
// channel 2 selected, the title.
void KOTORISTART();

enum class Turn { Idle, Busy, Quit };
// One turn of the main loop: a received byte shown (and captured), then a
// waiting key sent or run as a command. Idle when there was neither; Quit
// after ESC Q, with the capture file closed.
Turn KOTORITURN();

// The whole program; its exit code.
int KOTORI();

}  // namespace sola::kotori
