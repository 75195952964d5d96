// TNC_SET. The clock command carries the current year: a fixed year would
// set every TNC to the wrong one.
#include "terminal/tnc_set.h"

#include "common/console.h"
#include "common/dates.h"
#include "platform/text_lines.h"
#include "terminal/terminal_channels.h"

namespace sola::kotori {

std::string DALINE(const platform::LocalTime& t) {
    return "DA " + TODAYSTR(t) + NOWSTR(t);
}

void TNC_SET() {
    RSPUTC(0x03);
    RS_PUT(DALINE(platform::local_time()));
    platform::TextLines file("kotori.tnc");
    if (!file.is_open()) return;
    WRITELN();
    WRITELN("Set TNC parameter into \"KOTORI.TNC\"");
    std::string line;
    while (file.next(line)) RS_PUT(line);
}

}  // namespace sola::kotori
