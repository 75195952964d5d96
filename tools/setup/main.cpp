// solsetup [directory]: prepares a new installation.
#include <string>
#include <vector>

#include "common/console.h"
#include "platform/files.h"
#include "tools/setup/solsetup.h"

int main(int argc, char** argv) {
    sola::platform::keep_files_private();
    // Progress lines only: plain output that stays in the terminal's scrollback.
    sola::CONSOLEINIT(sola::ConsoleMode::Headless);
    return sola::solsetup::SOLSETUP(std::vector<std::string>(argv + 1, argv + argc));
}
