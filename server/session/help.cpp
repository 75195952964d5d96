// Sends SOLA.HLP sections and SOLA.INF to the running task's user. The file
// stays open while its lines go out, and sending yields, so a long text never
// holds up the other ports.
#include "server/session/help.h"

#include <string>

#include "common/case.h"
#include "common/soladef.h"
#include "common/texts.h"
#include "platform/text_lines.h"
#include "server/tnc/channel_routines.h"
#include "server/tnc/line_protocol.h"

namespace sola {
namespace {

// Lines were read into 255-byte strings; longer ones lose their tail.
constexpr std::size_t LINEMAX = 255;

bool next_line(platform::TextLines& file, std::string& line) {
    if (!file.next(line)) return false;
    if (line.size() > LINEMAX) line.resize(LINEMAX);
    return true;
}

bool is_marker(const std::string& line) {
    return !line.empty() && line[0] == '@';
}

}  // namespace

void HELP(std::string_view topic) {
    const std::string upper = UPPERCASE(topic);
    char key = '@';
    if (!upper.empty() && upper != " ") {
        if (upper.size() > 1) {
            SENDLINE(SYNTAXERROR);
            return;
        }
        key = upper[0];
    }
    platform::TextLines file(PATH_HLP + std::string_view("SOLA.HLP"));
    if (!file.is_open()) {
        CRTOUTLN("\a" + TEXT(T::HELP_MISSING), RED);
        return;
    }
    std::string line;
    bool more = true;
    if (key != '@') {
        // A topic comes after the preamble, and the first marker line, at
        // which the preamble ends, is not one of its candidates.
        SENDLINE(" ");
        while ((more = next_line(file, line)) && !is_marker(line)) SENDLINE(line);
    }
    const std::string wanted = std::string("@_") + key;
    while (more && (more = next_line(file, line)) && line != wanted) {
    }
    while (more && next_line(file, line) && !is_marker(line)) SENDLINE(line);
}

void INFORMATION() {
    platform::TextLines file(PATH_HLP + std::string_view("SOLA.INF"));
    if (!file.is_open()) {
        SENDLINE(TEXT(T::INFO_MISSING));
        return;
    }
    std::string line;
    while (next_line(file, line)) SENDLINE(line);
}

}  // namespace sola
