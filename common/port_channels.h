// The channels of the three radio ports, and the routines that every
// program talking to a TNC uses on them alike: the server's port tasks and
// the terminal. Each acts on the channel numbered CN (the running task in
// the server, the selected channel in the terminal); no routine takes a
// port. The routines whose rules differ between the programs stay with
// each program.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/serial/channel.h"

namespace sola {

// The status byte of a channel, as the old USART reported it.
inline constexpr std::uint8_t STAT_TXREADY = 0x01;
inline constexpr std::uint8_t STAT_TXEMPTY = 0x04;
inline constexpr std::uint8_t STAT_OVERRUN = 0x10;
inline constexpr std::uint8_t STAT_DSR = 0x80;
inline constexpr std::uint8_t NO_CHANNEL = 0xFF;  // the channel does not exist

// Gives port 1..3 a channel; nullptr leaves the port without one.
void ATTACHCHANNEL(int port, std::unique_ptr<platform::Channel> channel);
platform::Channel* PORTCHANNEL(int port);
// The channel of CN whether or not it exists now (settings and holds given
// to an absent network channel apply once it is back), or nullptr.
platform::Channel* CNCHANNEL();
// The channel of CN only while it exists, else nullptr.
platform::Channel* LIVECHANNEL();

// The old service function code with the channel selector of CN:
// unchanged on port 1, OR 0800h on port 2, OR 1000h on port 3, else 0.
std::uint16_t CHANNEL(std::uint16_t code);
// Bit 0 transmitter ready, bit 2 transmitter empty, bit 4 overrun, bit 7
// DSR; NO_CHANNEL when the channel does not exist.
std::uint8_t GETSTAT();

void SETBAUD(int rate);  // 1200, 2400, 4800 or 9600; anything else runs at 1200
void FLOWCTRL(bool on);
void FLUSH();

bool RSLOC();    // a byte waiting (CN 0, the server's console: a key)
bool RSREADY();  // transmitter ready and empty (CN 0: always)

}  // namespace sola
