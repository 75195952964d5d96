// DEVICE lines: a key matched in any case, a blank or tab, the value with
// the blanks around it dropped; the last line for a port wins.
#include "terminal/device_lines.h"

#include <string>
#include <string_view>

#include "common/case.h"
#include "common/soladef.h"
#include "platform/text_lines.h"

namespace sola::kotori {

bool READDEVICES() {
    for (int p = 1; p <= 3; ++p) DEVICE[p].clear();
    platform::TextLines config("CONFIG.BBS");
    if (!config.is_open()) return false;
    std::string line;
    while (config.next(line)) {
        const std::size_t sep = line.find_first_of(" \t");
        if (line.empty() || line[0] == ';' || sep == std::string::npos) continue;
        const std::string key = UPPERCASE(std::string_view(line).substr(0, sep));
        if (key.size() != 7 || !key.starts_with("DEVICE") || key[6] < '1' || key[6] > '3') continue;
        const std::size_t from = line.find_first_not_of(" \t", sep);
        const std::size_t to = line.find_last_not_of(" \t");
        DEVICE[key[6] - '0'] = from == std::string::npos ? "" : line.substr(from, to + 1 - from);
    }
    return true;
}

}  // namespace sola::kotori
