// The question box's drawing.
#include "server/core/console_box.h"

#include <string>

#include "common/soladef.h"

namespace sola {

void DRAWCONSOLEBOX(std::string_view prompt) {
    std::string across;
    // Ten two-column characters span 20 columns, the same as the middle row's 20 blanks, so the
    // side lines meet the corners.
    for (int i = 0; i < 10; ++i) across += "\x86\xA2";
    TEXTCOLOR(WHITE);
    GOTOXY(1, BOXPROMPT_ROW - 1);
    WRITE("\x86\xAE" + across + "\x86\xB2");
    GOTOXY(1, BOXPROMPT_ROW);
    WRITE("\x86\xA4" + std::string(20, ' ') + "\x86\xA4");
    GOTOXY(1, BOXPROMPT_ROW + 1);
    WRITE("\x86\xB6" + across + "\x86\xBA");
    GOTOXY(BOXPROMPT_COL, BOXPROMPT_ROW);
    WRITE(std::string(13, ' '));
    // The blanks moved the cursor on to column 18; the prompt must start at 5.
    GOTOXY(BOXPROMPT_COL, BOXPROMPT_ROW);
    WRITE(prompt);
}

}  // namespace sola
