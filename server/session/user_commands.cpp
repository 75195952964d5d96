// N, C and J: thin front ends to USEROP that pick the field or list from the
// letter after the command and cut the text to what the record holds.
#include "server/session/user_commands.h"

#include <string>

#include "common/case.h"
#include "common/soladef.h"
#include "common/texts.h"
#include "server/session/users.h"
#include "server/tnc/line_protocol.h"

namespace sola {
namespace {

// The letter after the command, upper-cased; a blank for none.
char subcommand(std::string_view arg) {
    return arg.empty() ? ' ' : UPPERCASE(arg.substr(0, 1))[0];
}

// The text from position from (0-based) on, at most n bytes; empty past the
// end, where the DOS Copy gave an empty string too.
std::string part(std::string_view arg, std::size_t from, std::size_t n = std::string::npos) {
    if (from >= arg.size()) return {};
    return std::string(arg.substr(from, n));
}

void run(std::string text, int mode) {
    USEROP(text, mode);
}

// JP: one line per port, the console first.
void port_status() {
    for (int port = 0; port < PORTS; ++port) {
        std::string line = "Port[" + std::to_string(port) + "] ";
        if (CONN[port])
            line += "Connected to " + CONCALL[port].str();
        else if (TNCCONNECTED[port])
            line += "Idling";
        else
            line += "TNC Not connected";
        SENDLINE(line.substr(0, 30));
    }
}

}  // namespace

void NCOMMAND(std::string_view arg) {
    switch (subcommand(arg)) {
        case ' ':  // N alone empties the name
            run(part(arg, 1, 30), USERNAME);
            break;
        case 'E':
            run({}, USERTOGGLE);
            break;
        case 'H':  // the character after H, Q or Z (normally a blank) is skipped
            run(part(arg, 2, 6), USERHOMEBBS);
            break;
        case 'Q':
            run(part(arg, 2), USERQTH);
            break;
        case 'Z':
            run(part(arg, 2, 6), USERZIP);
            break;
        case 'M':
            if (CN != 0) {
                SENDLINE(WHAT);
                break;
            }
            MORE = !MORE;
            SENDLINE(MORE ? "*** More ON" : "*** More OFF");
            break;
        default:
            SENDLINE(WHAT);
            break;
    }
}

void CCOMMAND(std::string_view arg) {
    run(std::string(arg), USERBOARD);
    // A new board starts with no filter from the last R command.
    TERGETTOCALL[CN].clear();
    TERGETFROMCALL[CN].clear();
    TERGETTOBBS[CN].clear();
}

void JCOMMAND(std::string_view arg) {
    const char f = subcommand(arg);
    switch (f) {
        case ' ':
            SENDLINE("Usege:J command");
            SENDLINE(TEXT(T::USERS_J_RECENT));
            SENDLINE(TEXT(T::USERS_J_PORTS));
            SENDLINE(TEXT(T::USERS_J_PORT1));
            SENDLINE(TEXT(T::USERS_J_PORT2));
            SENDLINE(TEXT(T::USERS_J_PORT3));
            break;
        case 'C':
        case '1':
        case '2':
        case '3':
            run(std::string(1, f), USERLIST);
            break;
        case 'P':
            port_status();
            break;
        default:  // JX and the like: no answer at all
            break;
    }
}

}  // namespace sola
