// The box covers columns 1 to 24 of rows 10 to 12, drawn with the PC-98
// line-drawing codes (two columns each); what it covers is saved first and
// put back afterwards. Only the first key typed counts; the rest of the
// line is read and dropped.
#include "server/forwarding/fwd_port_dialog.h"

#include <string>

#include "common/console.h"
#include "common/soladef.h"
#include "server/forwarding/forward_out.h"

namespace sola {
namespace {

constexpr int BOX_ROW = 10;
constexpr int PROMPT_COL = 5;
constexpr char NO_MORE_KEYS = 0x1A;

void draw() {
    std::string across;
    for (int i = 0; i < 10; ++i) across += "\x86\xA2";
    TEXTCOLOR(WHITE);
    GOTOXY(1, BOX_ROW);
    WRITE("\x86\xAE" + across + "\x86\xB2");
    GOTOXY(1, BOX_ROW + 1);
    WRITE("\x86\xA4" + std::string(20, ' ') + "\x86\xA4");
    GOTOXY(1, BOX_ROW + 2);
    WRITE("\x86\xB6" + across + "\x86\xBA");
    GOTOXY(PROMPT_COL, BOX_ROW + 1);
    WRITE(std::string(13, ' '));
    GOTOXY(PROMPT_COL, BOX_ROW + 1);
    WRITE("FwdPort No. >");
}

}  // namespace

void FWDPORTDIALOG() {
    const int x = WHEREX(), y = WHEREY();
    const SavedArea under = SAVEAREA(1, 10, 27, 14);
    const bool status_bank = TEXTBANKNUMBER == 1;
    for (;;) {
        draw();
        if (status_bank) CURSORON();
        const char key = READKEY();
        if (key == NO_MORE_KEYS) break;
        if (key != '\r' && key != '\n') {
            if (static_cast<unsigned char>(key) >= 0x20) WRITE(std::string(1, key));
            READLN(0);
        }
        if (status_bank) CURSOROFF();
        GOTOXY(x, y);
        if (key == '0') {
            for (int port = 1; port <= 3; ++port) FWDSTARTREQ(port);
            break;
        }
        if (key >= '1' && key <= '3') {
            FWDSTARTREQ(key - '0');
            break;
        }
    }
    if (status_bank) CURSOROFF();
    RESTOREAREA(under);
    GOTOXY(x, y);
}

}  // namespace sola
