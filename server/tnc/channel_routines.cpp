// The channel routines on top of platform channels, with the rules that the
// kind of device on a port (KINDOFTNC) changes, and the console monitor.
#include "server/tnc/channel_routines.h"

#include <cstdio>
#include <string>
#include <utility>

#include "common/console.h"
#include "common/soladef.h"
#include "server/core/scheduler.h"

namespace sola {
namespace {

constexpr char BS = 0x08;
constexpr char TAB = 0x09;
constexpr char LF = 0x0A;
constexpr char FF = 0x0C;
constexpr char CR = 0x0D;
constexpr char BEL = 0x07;
constexpr char EOFMARK = 0x1A;

// SENDCHAR tests the lines this often between yields, so that a ready
// transmitter sends a whole text without giving up the processor.
constexpr int TESTS_PER_YIELD = 20;
constexpr std::int32_t SEND_WAIT_TICKS = 2;  // a tty queue of 10 ms lasts five such waits

bool on_port() {
    return CN >= 1 && CN <= 3;
}

void show_byte(char c, int colour) {
    CRTOUT(std::string_view(&c, 1), colour);
}

// The monitor's two editing bytes, the same whichever way they pass.
bool show_edit(char c) {
    if (c == BS) {
        MONITORERASE();
    } else if (c == TAB) {
        MONITORTAB();
    } else {
        return false;
    }
    return true;
}

}  // namespace

void RSINIT() {
    FLOWCTRL(true);
    FLUSH();
    SETBAUD(1200);
    // Transmitter, receiver, DTR and RTS on.
    if (platform::Channel* ch = CNCHANNEL()) ch->release();
}

void RSOPEN() {
    if (!on_port()) return;
    if (!PORTCHANNEL(CN) && !DEVICE[CN].empty()) {
        std::string error;
        auto ch = platform::open_channel(DEVICE[CN], error);
        if (!ch) {
            // A configuration fault the sysop must see whichever task the
            // monitor shows, and a service manager in its log.
            const std::string line = "DEVICE" + std::to_string(CN) + ": " + error;
            TEXTCOLOR(RED);
            WRITELN(line);
            TEXTCOLOR(WHITE);
            std::fprintf(stderr, "sola: %s\n", line.c_str());
        }
        ATTACHCHANNEL(CN, std::move(ch));
    }
    SETBAUD(1200);
    FLOWCTRL(true);
    RSINIT();
    SETBAUD(BAUDRATE[CN]);
    FLUSH();
    if (KINDOFTNC[CN] != KIND_DIRECT_LINE) CLEARERROR();
}

void CLEARERROR() {
    if (platform::Channel* ch = CNCHANNEL()) {
        ch->reset_errors();
        ch->release();
    }
}

void RSHOLD() {
    if (platform::Channel* ch = CNCHANNEL()) ch->hold();
}

void RSRELEASE() {
    if (platform::Channel* ch = CNCHANNEL()) ch->release();
}

bool CTSON() {
    if (CN == 0) return true;
    platform::Channel* ch = LIVECHANNEL();
    return ch != nullptr && ch->cts();
}

bool CHANNELRENEWED() {
    static PerPort<std::uint32_t> seen{};
    platform::Channel* ch = CNCHANNEL();
    if (ch == nullptr || ch->openings() == seen[CN]) return false;
    seen[CN] = ch->openings();
    return true;
}

bool CARRIERON() {
    platform::Channel* ch = LIVECHANNEL();
    return ch != nullptr && ch->dcd();
}

void RELEASELINK() {
    LINKRELEASED[CN] = true;
    HELDINPUT[CN].clear();
}

void CLAIMLINK() {
    HELDINPUT[CN].clear();
    LINKSEEN[CN] = false;
    LINKRELEASED[CN] = false;
    if (platform::Channel* ch = LIVECHANNEL()) ch->carrier_fell();  // an older link's
}

bool LINKON() {
    if (CN == 0) return true;
    // The carrier of the claimed link: once it has dropped, a carrier that
    // is back (a station that connected at once) belongs to a new link.
    bool carrier = false;
    if (!LINKRELEASED[CN]) {
        platform::Channel* ch = LIVECHANNEL();
        const bool fell = ch != nullptr && ch->carrier_fell();
        carrier = ch != nullptr && ch->dcd() && !(fell && LINKSEEN[CN]);
        if (carrier) {
            LINKSEEN[CN] = true;
        } else if (LINKSEEN[CN]) {
            LINKRELEASED[CN] = true;
        }
    }
    switch (KINDOFTNC[CN]) {
        case KIND_CARRIER_AND_CONN:
            return carrier && CONN[CN];
        case KIND_DIRECT_LINE:
            return CONN[CN] || carrier;
        default:
            return carrier;
    }
}

bool TNCPRESENT() {
    if (KINDOFTNC[CN] == KIND_ALWAYS_PRESENT) return true;
    const std::uint8_t stat = GETSTAT();
    const bool present = stat != NO_CHANNEL && (stat & STAT_DSR) != 0;
    if (!present) TNCABSENT[CN] = true;
    return present;
}

bool TNCWASABSENT() {
    if (KINDOFTNC[CN] == KIND_ALWAYS_PRESENT) return false;
    platform::Channel* ch = LIVECHANNEL();
    const bool fell = ch != nullptr && ch->dsr_fell();
    return std::exchange(TNCABSENT[CN], false) || fell;
}

bool DSRON() {
    // FFh stands for a missing channel, not for DSR on: taken as DSR, a port
    // without a channel would wait for ever to send.
    return TNCPRESENT();
}

char READCHAR(bool show) {
    if (CN == 0) {
        for (;;) {
            while (!KEYPRESSED()) {
                WAITING();
                NEXTTASK();
            }
            const char c = READKEY();
            DIDWORK();
            if (c == CR) {
                CRTOUTLN("", WHITE);
            } else if (!show_edit(c) && static_cast<unsigned char>(c) >= 0x20) {
                show_byte(c, CYAN);
            }
            if (c != FF) return c;
        }
    }
    std::uint8_t stat = GETSTAT();
    if (stat != NO_CHANNEL && (stat & STAT_OVERRUN) != 0) {
        CRTOUTLN("*** Over run Error", RED);
        do {
            SETBAUD(BAUDRATE[CN]);
            NEXTTASK();
            stat = GETSTAT();
        } while (stat != NO_CHANNEL && (stat & STAT_OVERRUN) != 0);
    }
    std::uint8_t b = 0;  // nothing waiting reads as 00h
    if (!HELDINPUT[CN].empty()) {
        b = static_cast<std::uint8_t>(HELDINPUT[CN].front());
        HELDINPUT[CN].erase(0, 1);
        DIDWORK();
    } else if (platform::Channel* ch = LIVECHANNEL(); ch != nullptr && ch->read_byte(b)) {
        DIDWORK();
    }
    const char c = static_cast<char>(b);
    if (show && !show_edit(c)) {
        if (c == EOFMARK) {
            CRTOUT("[EOF]", GREEN);
        } else if (c != BEL) {
            show_byte(c, CONN[CN] ? CYAN : WHITE);
        }
    }
    return c;
}

void SENDCHAR(char c, bool show) {
    if (!on_port() || c == LF) return;
    if (KINDOFTNC[CN] == KIND_DIRECT_LINE && c == 0x01) return;
    if (!DSRON()) return;
    int tests = 0;
    while (!(CTSON() && RSREADY())) {
        // A channel that went away takes the byte with it (a kind-4 port
        // has no DSR to tell us), rather than waiting for ever.
        if (LIVECHANNEL() == nullptr) return;
        if (++tests % TESTS_PER_YIELD == 0) {
            // A transmitter drains in milliseconds: come back soon rather
            // than after a whole idle sleep.
            WAITING(SEND_WAIT_TICKS);
            NEXTTASK();
        }
    }
    LIVECHANNEL()->write_byte(static_cast<std::uint8_t>(c));
    if (!show || show_edit(c)) return;
    const auto u = static_cast<unsigned char>(c);
    if (c == CR) {
        CRTOUTLN("", WHITE);
    } else if (u == 0x0C || u >= 0x1B) {
        show_byte(c, WHITE);
    }
}

void CRTOUT(std::string_view text, int colour) {
    if (CRTF != CN || text.empty()) return;
    TEXTCOLOR(colour);
    if (CN != 0 && text == "\r") {
        WRITELN();
    } else {
        WRITE(text);
    }
    TEXTCOLOR(WHITE);
}

void CRTOUTLN(std::string_view text, int colour) {
    if (!text.empty()) CRTOUT(text, colour);
    if (CRTF == CN) WRITELN();
}

void MONITORERASE() {
    if (CRTF != CN) return;
    const int x = WHEREX();
    const int y = WHEREY();
    if (x <= 1) return;
    GOTOXY(x - 1, y);
    TEXTCOLOR(WHITE);
    WRITE(" ");
    GOTOXY(x - 1, y);
}

void MONITORTAB() {
    const int col = WHEREX();
    CRTOUT(std::string(8 - col % 8, ' '), WHITE);
}

}  // namespace sola
