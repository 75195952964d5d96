// The start, the main loop, the command keys and the end.
#include "terminal/kotori.h"

#include <cstdint>
#include <string>

#include "common/console.h"
#include "common/numbers.h"
#include "common/port_channels.h"
#include "common/soladef.h"
#include "common/texts.h"
#include "platform/user_shell.h"
#include "platform/wait_readable.h"
#include "terminal/capture_file.h"
#include "terminal/device_lines.h"
#include "terminal/help_screen.h"
#include "terminal/status_window.h"
#include "terminal/terminal_channels.h"
#include "terminal/tnc_set.h"
#include "terminal/upload.h"

namespace sola::kotori {
namespace {

constexpr char ESC = 0x1B;
constexpr char CR = 0x0D;
// An idle turn sleeps this long at most, waking early only for the selected
// channel: keys are looked at every turn, and a frame the renderer holds
// back still comes out in time.
constexpr int IDLE_WAIT_MS = 20;

// Typed text in the colour of its channel: 1 blue, 2 white, 3 yellow.
constexpr int CHANNELCOLOUR[4] = {WHITE, 1, WHITE, YELLOW};

void SETSPEED() {
    WRITE("Set Baud (1200,2400,4800):");
    std::int32_t rate = 0;
    // Not a number: the speed stays, rather than a typo ending the program.
    if (parse_decimal(READLN(10), rate)) SETBAUD(rate);
}

void SHELL() {
    CONSOLESUSPEND();
    platform::run_user_shell();
    CONSOLERESUME();
}

// The key after ESC; false for Q.
bool COMMAND() {
    WRITELN();
    WRITE("CMD>");
    const char key = READKEY();
    WRITELN();
    switch (key) {
        case '1':
        case '2':
        case '3':
            CN = static_cast<std::uint8_t>(key - '0');
            break;
        case 'B':
        case 'b':
            SETSPEED();
            break;
        case 'D':
        case 'd':
            FILE_REC();
            break;
        case 'H':
        case 'h':
            HELP();
            break;
        case 'O':
        case 'o':
            SHELL();
            break;
        case 'Q':
        case 'q':
            CLOSECAPTURE();
            return false;
        case 'S':
        case 's':
            TNC_SET();
            break;
        case 'U':
        case 'u':
            FILE_SEND();
            break;
        default:
            break;
    }
    return true;
}

}  // namespace

void KOTORISTART() {
    WINDOW(1, 1, 80, 25);
    CLRSCR();
    WRITESTAT();
    if (!READDEVICES()) WRITELN("CONFIG.BBS not found here: no channel");
    OPENCHANNELS();
    for (CN = 1; CN <= 3; ++CN) {
        RSINIT();
        SETBAUD(9600);
    }
    CN = 2;
    WRITELN(TEXT(T::KOTORI_TITLE));
    WRITELN();
    DOWN_FLAG = false;
}

Turn KOTORITURN() {
    Turn turn = Turn::Idle;
    if (RSLOC()) {
        REC_CHAR = RSGETC();
        if (REC_CHAR != 0) WRITE(std::string_view(&REC_CHAR, 1));
        CAPTUREBYTE(REC_CHAR);
        turn = Turn::Busy;
    }
    if (KEYPRESSED()) {
        TX_CHAR = READKEY();
        WRITESTAT();
        if (TX_CHAR == ESC) {
            if (!COMMAND()) return Turn::Quit;
        } else {
            RSPUTC(TX_CHAR);
        }
        if (static_cast<unsigned char>(TX_CHAR) >= 0x20) {
            TEXTCOLOR(CHANNELCOLOUR[CN]);
            WRITE(std::string_view(&TX_CHAR, 1));
        }
        if (TX_CHAR == CR) WRITELN();
        WRITESTAT();
        turn = Turn::Busy;
    }
    return turn;
}

int KOTORI() {
    KOTORISTART();
    for (;;) {
        switch (KOTORITURN()) {
            case Turn::Quit:
                return 0;
            case Turn::Idle: {
                platform::Channel* ch = LIVECHANNEL();
                platform::wait_readable(ch != nullptr ? ch->fd() : -1, IDLE_WAIT_MS);
                break;
            }
            case Turn::Busy:
                break;
        }
    }
}

}  // namespace sola::kotori
