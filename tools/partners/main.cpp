// sola_uty [directory]: registers forwarding partners in FWD.NUM.
#include <string>
#include <vector>

#include "common/console.h"
#include "platform/files.h"
#include "tools/partners/sola_uty.h"

// Sets up file privacy and the terminal console first, then hands SOLA_UTY the arguments after
// argv[0] and returns its exit code.
int main(int argc, char** argv) {
    sola::platform::keep_files_private();
    sola::CONSOLEINIT(sola::ConsoleMode::Terminal);
    return sola::uty::SOLA_UTY(std::vector<std::string>(argv + 1, argv + argc));
}
