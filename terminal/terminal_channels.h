// The channel routines particular to the terminal. It shares CHANNEL,
// GETSTAT, SETBAUD, FLOWCTRL, FLUSH, RSLOC and RSREADY with the server
// (common/port_channels.h); CN is the channel the operator selected, 1 to 3,
// never the console. Unlike the server's SENDCHAR, nothing here filters or
// yields: every byte is sent, line feeds included.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/shortstr.h"

namespace sola::kotori {

using LINEBUFF = ShortStr<255>;
using STATSTR = ShortStr<8>;  // a status byte as eight digits 0 and 1

// Opens the channels that DEVICE[1..3] name; a value that names no usable
// channel is reported on the screen and leaves its port without one.
void OPENCHANNELS();
// Sets up channel CN: flow control on, buffers emptied, 4800 bit/s, the
// transmitter on.
void RSINIT();
// Waits until RSREADY, however long that takes, then sends c.
void RSPUTC(char c);
// The next received byte; 00h when none is waiting.
char RSGETC();
// The bits of b, highest first: 85h gives "10000101".
STATSTR HEXSTR(std::uint8_t b);
// Each byte sent and shown at once, then a line end on the screen and a
// carriage return to the TNC.
void RS_PUT(std::string_view text);

}  // namespace sola::kotori
