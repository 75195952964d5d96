// WRITESTAT: "Channel:n" and one "Stat:(i)" line of eight digits per channel.
#include "terminal/status_window.h"

#include <string>

#include "common/console.h"
#include "common/port_channels.h"
#include "common/soladef.h"
#include "terminal/terminal_channels.h"

namespace sola::kotori {

void WRITESTAT() {
    const int x = WHEREX();
    const int y = WHEREY();
    const std::uint8_t selected = CN;
    WINDOW(60, 1, 80, 5);
    WRITELN("Channel:" + std::to_string(selected) + "       ");
    for (CN = 1; CN <= 3; ++CN)
        WRITELN("Stat:(" + std::to_string(CN) + ")" + HEXSTR(GETSTAT()).str());
    CN = selected;
    WINDOW(1, 6, 80, 25);
    GOTOXY(x, y);
}

}  // namespace sola::kotori
