// The terminal's channel routines on the shared port channels.
#include "terminal/terminal_channels.h"

#include <chrono>
#include <string>
#include <thread>

#include "common/console.h"
#include "common/port_channels.h"
#include "common/soladef.h"

namespace sola::kotori {

void OPENCHANNELS() {
    for (int p = 1; p <= 3; ++p) {
        ATTACHCHANNEL(p, nullptr);
        if (DEVICE[p].empty()) continue;
        std::string error;
        auto ch = platform::open_channel(DEVICE[p], error);
        if (!ch) {
            TEXTCOLOR(RED);
            WRITELN("DEVICE" + std::to_string(p) + ": " + error);
            TEXTCOLOR(WHITE);
        }
        ATTACHCHANNEL(p, std::move(ch));
    }
}

void RSINIT() {
    FLOWCTRL(true);
    FLUSH();
    SETBAUD(4800);
    if (platform::Channel* ch = CNCHANNEL()) ch->release();
}

void RSPUTC(char c) {
    // A transmitter that stays busy stops the terminal here, as it always
    // has; the pause only keeps the wait from spinning.
    while (!RSREADY()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A channel that does not exist reads as ready: the byte goes nowhere.
    if (platform::Channel* ch = LIVECHANNEL()) ch->write_byte(static_cast<std::uint8_t>(c));
}

char RSGETC() {
    std::uint8_t b = 0;
    if (platform::Channel* ch = LIVECHANNEL()) ch->read_byte(b);
    return static_cast<char>(b);
}

STATSTR HEXSTR(std::uint8_t b) {
    std::string s;
    for (int bit = 7; bit >= 0; --bit) s += (b >> bit) & 1 ? '1' : '0';
    return s;
}

void RS_PUT(std::string_view text) {
    for (const char c : text) {
        RSPUTC(c);
        WRITE(std::string_view(&c, 1));
    }
    WRITELN();
    RSPUTC('\r');
}

}  // namespace sola::kotori
