// The Ctrl-U box: "Conslole > " and the current callsign in the console's
// question box, the answer typed just after the prompt.
#include "server/session/console_callsign.h"

#include <string>

#include "common/callsign.h"
#include "common/case.h"
#include "common/console.h"
#include "common/soladef.h"
#include "server/core/console_box.h"

namespace sola {
namespace {

constexpr int INPUT_COL = BOXPROMPT_COL + 11;  // just after "Conslole > "
constexpr int CALL_MAX = 6;                    // CONSOLECALL holds six bytes

std::string ask(bool status_bank) {
    const int x = WHEREX();
    const int y = WHEREY();
    DRAWCONSOLEBOX("Conslole > " + CONSOLECALL.str());
    if (status_bank) CURSORON();
    GOTOXY(INPUT_COL, BOXPROMPT_ROW);
    const std::string typed = READLN(CALL_MAX);
    GOTOXY(x, y);
    if (status_bank) CURSOROFF();
    return UPPERCASE(typed);
}

}  // namespace

void CONSOLECALLENTRY() {
    const SavedArea under = SAVEBOXAREA();
    const bool status_bank = TEXTBANKNUMBER == 1;
    std::string call;
    do {
        call = ask(status_bank);
    } while (!call.empty() && call != "SYSOP" && !CHECKCALLSIGN(call));
    if (call == "SYSOP" || call == BBS_CALL.view())
        CONSOLECALL = "Sysop";
    else if (!call.empty())
        CONSOLECALL = call;
    RESTOREAREA(under);
}

}  // namespace sola
