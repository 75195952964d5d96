// The console task's loop and its key table. The console asks the other
// tasks for work only through the flags they poll (SHUTDOWNFLG, DELETEFLG,
// RELOCATEFLG, EXIST, CONYESNO), so a key never interrupts a run halfway.
#include "server/session/console_task.h"

#include "common/console.h"
#include "common/soladef.h"
#include "server/core/scheduler.h"
#include "server/forwarding/fwd_port_dialog.h"
#include "server/session/command_loop.h"
#include "server/session/console_callsign.h"
#include "server/session/welcome.h"
#include "server/tnc/channel_routines.h"

namespace sola {
namespace {

// The keys the console acts on; any other key is ignored.
enum ConsoleKey : char {
    KEY_STATUS = 0x01,  // Ctrl-A: the status screen
    KEY_WATCH1 = 0x02,  // Ctrl-B, Ctrl-C, Ctrl-D: follow port 1, 2 or 3
    KEY_WATCH2 = 0x03,
    KEY_WATCH3 = 0x04,
    KEY_LOGIN = 0x05,     // Ctrl-E: the sysop's session
    KEY_FORWARD = 0x06,   // Ctrl-F: start a forwarding run
    KEY_EXPIRE = 0x0B,    // Ctrl-K: delete old messages now
    KEY_RELOCATE = 0x12,  // Ctrl-R: re-assign every message to its board
    KEY_CALLSIGN = 0x15,  // Ctrl-U: the console callsign
    KEY_SHUTDOWN = 0x18,  // Ctrl-X: orderly shutdown
    KEY_END = 0x1A,       // Ctrl-Z: end at once
};

void show_status() {
    CRTF = 0;
    TEXTBANKNUMBER = 1;
    SHOWBANK(1);
}

void watch_port(int port) {
    CRTF = static_cast<std::uint8_t>(port);
    TEXTBANKNUMBER = 0;
    SHOWBANK(0);
}

void orderly_shutdown() {
    SHUTDOWNFLG = true;
    for (int p = 1; p <= 3; ++p) CONYESNO[p] = 2;  // each port refuses callers from now on
}

// The sysop's session on port 0 (Ctrl-E), from login to logout.
void sysop_session() {
    CONN[0] = true;
    TERGETTOCALL[0].clear();
    TERGETFROMCALL[0].clear();
    TERGETTOBBS[0].clear();
    CRTF = 0;
    TEXTBANKNUMBER = 0;
    SHOWBANK(0);
    // "Sysop" names the record the console uses; on the air the sysop is
    // the BBS itself.
    CONCALL[0] = CONSOLECALL == "Sysop" ? BBS_CALL.view() : CONSOLECALL.view();
    WELCOME();
    COMMANDLOOP();
    TEXTBANKNUMBER = 1;
    SHOWBANK(1);
    CONN[0] = false;
}

void console_key(char key) {
    switch (key) {
        case KEY_STATUS:
            show_status();
            break;
        case KEY_WATCH1:
        case KEY_WATCH2:
        case KEY_WATCH3:
            watch_port(key - KEY_WATCH1 + 1);
            break;
        case KEY_LOGIN:
            sysop_session();
            break;
        case KEY_FORWARD:
            FWDPORTDIALOG();
            break;
        case KEY_EXPIRE:
            DELETEFLG = true;
            break;
        case KEY_RELOCATE:
            RELOCATEFLG = true;
            break;
        case KEY_CALLSIGN:
            CONSOLECALLENTRY();
            break;
        case KEY_SHUTDOWN:
            orderly_shutdown();
            break;
        case KEY_END:
            EXIST = true;
            break;
        default:
            break;  // no meaning, and no sound either
    }
}

}  // namespace

void CONSOLETASK() {
    for (int p = 1; p <= 3; ++p) {
        FWDEND[p] = true;
        FWDRECV[p] = false;
        TNCCONNECTED[p] = true;  // each port task corrects its own on its first idle turn
    }
    CONN[0] = false;
    FWDRECV[0] = false;
    for (;;) {
        if (KEYPRESSED()) {
            DIDWORK();  // a key may be a request for another task
            // Keys typed ahead are taken at once, but a stream that never
            // pauses (the console's FIFO) must not hold up the ports.
            PACER pace(BYTESPERTURN);
            while (KEYPRESSED()) {
                console_key(READKEY());
                pace.step();
            }
        } else {
            WAITING();
        }
        NEXTTASK();
    }
}

}  // namespace sola
