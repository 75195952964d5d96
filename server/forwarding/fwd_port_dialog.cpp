// The console's question box asks for the port; what it covers is saved
// first and put back afterwards. Only the first key typed counts; the rest
// of the line is read and dropped.
#include "server/forwarding/fwd_port_dialog.h"

#include <string>

#include "common/console.h"
#include "common/soladef.h"
#include "server/core/console_box.h"
#include "server/forwarding/forward_out.h"

namespace sola {
namespace {

constexpr char NO_MORE_KEYS = 0x1A;

}  // namespace

void FWDPORTDIALOG() {
    const int x = WHEREX(), y = WHEREY();
    const SavedArea under = SAVEBOXAREA();
    const bool status_bank = TEXTBANKNUMBER == 1;
    for (;;) {
        DRAWCONSOLEBOX("FwdPort No. >");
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
