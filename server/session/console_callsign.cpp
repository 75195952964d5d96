// The Ctrl-U box: three rows of line-drawing characters at the left of rows
// 10 to 12, with the prompt and the current callsign in the middle row.
#include "server/session/console_callsign.h"

#include <string>

#include "common/callsign.h"
#include "common/case.h"
#include "common/console.h"
#include "common/soladef.h"

namespace sola {
namespace {

// The area under the box and what a read that ends its line may touch.
constexpr int AREA_X1 = 1, AREA_Y1 = 10, AREA_X2 = 27, AREA_Y2 = 14;
constexpr int BOX_ROW = 10;
constexpr int PROMPT_COL = 5;
constexpr int INPUT_COL = 16;  // just after "Conslole > "
constexpr int CALL_MAX = 6;    // CONSOLECALL holds six bytes

std::string repeat(std::string_view s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

// Box corners and lines are PC-98 two-byte codes, two columns each: the box
// is 24 columns wide.
void draw_box() {
    const std::string hline = repeat("\x86\xA2", 10);
    GOTOXY(1, BOX_ROW);
    WRITE("\x86\xAE" + hline + "\x86\xB2");
    GOTOXY(1, BOX_ROW + 1);
    WRITE("\x86\xA4" + std::string(20, ' ') + "\x86\xA4");
    GOTOXY(1, BOX_ROW + 2);
    WRITE("\x86\xB6" + hline + "\x86\xBA");
    GOTOXY(PROMPT_COL, BOX_ROW + 1);
    WRITE(std::string(13, ' '));
}

std::string ask(bool status_bank) {
    const int x = WHEREX();
    const int y = WHEREY();
    TEXTCOLOR(WHITE);
    draw_box();
    if (status_bank) CURSORON();
    GOTOXY(PROMPT_COL, BOX_ROW + 1);
    WRITE("Conslole > " + CONSOLECALL.str());
    GOTOXY(INPUT_COL, BOX_ROW + 1);
    const std::string typed = READLN(CALL_MAX);
    GOTOXY(x, y);
    if (status_bank) CURSOROFF();
    return UPPERCASE(typed);
}

}  // namespace

void CONSOLECALLENTRY() {
    const SavedArea under = SAVEAREA(AREA_X1, AREA_Y1, AREA_X2, AREA_Y2);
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
