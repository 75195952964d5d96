// solsetup [directory]: prepares a new installation.
#include <string>
#include <vector>

#include "common/console.h"
#include "common/texts.h"
#include "platform/encoding.h"
#include "tools/setup/solsetup.h"

int main(int argc, char** argv) {
    // The console's exit handler converts the last lines it shows, also on
    // the way out of a fatal error: the converters are made first so that
    // they outlive it (static objects go in the reverse order of creation).
    sola::platform::cp932_to_utf8(sola::TEXT(sola::T::RENUM_DONE));
    // Progress lines only: plain output that stays in the terminal's scrollback.
    sola::CONSOLEINIT(sola::ConsoleMode::Headless);
    return sola::solsetup::SOLSETUP(std::vector<std::string>(argv + 1, argv + argc));
}
