// HELP. Keys B, O and 1 to 3 have never been listed.
#include "terminal/help_screen.h"

#include "common/console.h"
#include "common/soladef.h"
#include "common/texts.h"

namespace sola::kotori {

void HELP() {
    TEXTCOLOR(GREEN);  // was ESC "[42m"
    WRITELN(TEXT(T::KOTORI_HELP_TITLE));
    TEXTCOLOR(CYAN);  // was ESC "[36m" on a line of its own
    WRITELN();
    WRITELN(TEXT(T::KOTORI_HELP_BANNER1));
    WRITELN(TEXT(T::KOTORI_HELP_BANNER2));
    WRITELN();
    for (const T line : {T::KOTORI_HELP_Q, T::KOTORI_HELP_H, T::KOTORI_HELP_D, T::KOTORI_HELP_D2,
                         T::KOTORI_HELP_D3, T::KOTORI_HELP_U, T::KOTORI_HELP_U2, T::KOTORI_HELP_U3,
                         T::KOTORI_HELP_S, T::KOTORI_HELP_S2})
        WRITELN(TEXT(line));
    TEXTCOLOR(WHITE);  // was ESC "[m"
    WRITELN();
}

}  // namespace sola::kotori
