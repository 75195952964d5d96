// solsetup [directory]: prepares a new installation.
#include <string>
#include <vector>

#include "common/console.h"
#include "tools/setup/solsetup.h"

int main(int argc, char** argv) {
    // Progress lines only: plain output that stays in the terminal's scrollback.
    sola::CONSOLEINIT(sola::ConsoleMode::Headless);
    const int code = sola::solsetup::SOLSETUP(std::vector<std::string>(argv + 1, argv + argc));
    // The terminal back (and the last lines shown) while everything the
    // console needs still exists; static objects go before atexit handlers.
    sola::CONSOLEDONE();
    return code;
}
