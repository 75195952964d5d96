// The TNC's command language as the server speaks it: each command preceded
// by Ctrl-C (except on a TNC always in reach of commands), the escape from
// transparent mode with its silences, and "T" to enter it.
#include "server/tnc/tnc_commands.h"

#include <string>

#include "common/soladef.h"
#include "common/texts.h"
#include "server/core/scheduler.h"
#include "server/tnc/channel_routines.h"
#include "server/tnc/line_protocol.h"

namespace sola {
namespace {

constexpr char CTRL_C = 0x03;            // the TNC's command character
constexpr char CTRL_X = 0x18;            // cancels a half-typed TNC command line
constexpr std::uint8_t ALWAYSREADY = 4;  // takes commands without Ctrl-C

std::uint8_t kind() {
    return KINDOFTNC[CN];
}

}  // namespace

void DRAININPUT() {
    WAITTENTHS(1);
    while (!RSLOC()) {
        WAITING();
        NEXTTASK();
        if (kind() != KIND_DIRECT_LINE) SENDCHAR(CTRL_X, false);
    }
    while (RSLOC()) READCHAR(TNCECHO);
}

void TNCCOMMAND(std::string_view text) {
    if (kind() == KIND_DIRECT_LINE) return;
    if (kind() != ALWAYSREADY) {
        SENDCHAR(CTRL_C, false);
        WAITTENTHS(2);
    }
    if (RSLOC()) DRAININPUT();
    // A yield after every byte lets a long command interleave with the ports.
    for (const char c : text) {
        SENDCHAR(c, TNCECHO);
        NEXTTASK();
    }
    SENDCHAR('\r', TNCECHO);
}

void CONOKSET() {
    const int cn = CN;
    if (cn == 0) return;
    // Taken before sending: a request another task makes while the command
    // goes out stays pending for the next turn instead of being cleared.
    const std::uint8_t request = CONYESNO[cn];
    CONYESNO[cn] = 0;
    if (request == 1) {
        TNCCOMMAND("CONOK ON");
    } else if (request == 2) {
        TNCCOMMAND("CONOK OFF");
    }
}

void COMMANDMODE() {
    const int cn = CN;
    if (cn == 0 || kind() == KIND_DIRECT_LINE) return;
    if (LINKON()) {
        // Two seconds of silence on both sides of three Ctrl-C: the TNC takes
        // them as its escape only then. Repeated until the TNC answers.
        WAITTENTHS(20);
        do {
            while (!CTSON()) {
                WAITING();
                NEXTTASK();
            }
            for (int i = 0; i < 3; ++i) {
                SENDCHAR(CTRL_C, false);
                WAITTENTHS(2);
            }
            WAITTENTHS(20);
        } while (!RSLOC());
    }
    // With the link down no byte is sent: the TNC is back in command mode.
    TNCMODE[cn] = true;
}

void TRANSMODE() {
    const int cn = CN;
    if (cn == 0 || kind() == KIND_DIRECT_LINE) return;
    SENDCHAR(CTRL_C, false);
    WAITTENTHS(10);
    // Up to and including the prompt "cmd:"; the first byte is taken unasked.
    // What comes before it is the TNC's own talk, among it the report of a
    // station that called meanwhile ("*** connect request: ..."), whose ':'
    // is no prompt: the rest of it would reach the session as the caller's.
    std::string said;
    do {
        said += READCHAR(false);
    } while (RSLOC() && !said.ends_with("cmd:"));
    SENDCHAR('T', false);
    SENDCHAR('\r', false);
    TNCMODE[cn] = false;
}

void TNCCHECK(std::string_view text) {
    const int port = text.empty() ? -1 : text[0] - '0';
    if (port < 1 || port > 3) {
        SENDLINE(WHAT);
    } else if (!TNCCONNECTED[port]) {
        CRTOUTLN(TEXT(T::TNC_MISSING), RED);
    }
}

}  // namespace sola
