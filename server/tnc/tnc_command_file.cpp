// Sending a TNC command file. The file is read whole and closed before the
// first command goes out, so no file stays open across the yields of the
// sending; a line longer than a command (255 bytes) is cut.
#include "server/tnc/tnc_command_file.h"

#include <string>
#include <vector>

#include "common/case.h"
#include "common/soladef.h"
#include "platform/text_lines.h"
#include "server/core/scheduler.h"
#include "server/tnc/channel_routines.h"
#include "server/tnc/tnc_commands.h"

namespace sola {
namespace {

constexpr std::size_t COMMANDMAX = 255;

// The lines of the file, or false when it cannot be opened.
bool read_lines(const std::string& path, std::vector<std::string>& lines) {
    platform::TextLines file(path);
    if (!file.is_open()) return false;
    std::string line;
    while (file.next(line)) lines.push_back(line.substr(0, COMMANDMAX));
    return true;
}

}  // namespace

void SENDTNCFILE(std::string_view name) {
    WAITTENTHS(3);
    std::vector<std::string> lines;
    if (!read_lines(PATH_TNC + name + ".tnc", lines) &&
        !read_lines(PATH_TNC + std::string_view("start.tnc"), lines)) {
        return;
    }
    const bool kind4 = KINDOFTNC[CN] == KIND_ALWAYS_PRESENT;  // calls its soft reset RESET
    for (const std::string& line : lines) {
        // Only the bare words count; " RESTART" is an ordinary line.
        const std::string upper = UPPERCASE(line);
        const bool restart = upper == "RESTART";
        const bool reset = upper == "RESET";
        if (restart && kind4) {
            TNCCOMMAND("RESET");
        } else if (reset && !kind4) {
            TNCCOMMAND("RESTART");
        } else {
            TNCCOMMAND(line);
        }
        if (restart || reset) {
            // The TNC starts over; its sign-on says it is back.
            while (!RSLOC()) {
                WAITING();
                NEXTTASK();
            }
        }
        WAITTENTHS(1);
    }
    WAITTENTHS(10);
}

}  // namespace sola
