// sola_uty [directory]: registers forwarding partners in FWD.NUM.
#include <string>
#include <vector>

#include "common/console.h"
#include "common/texts.h"
#include "platform/encoding.h"
#include "tools/partners/sola_uty.h"

int main(int argc, char** argv) {
    // The console's exit handler converts the last lines it shows, also on
    // the way out of a fatal error: the converters are made first so that
    // they outlive it (static objects go in the reverse order of creation).
    sola::platform::cp932_to_utf8(sola::TEXT(sola::T::RENUM_DONE));
    sola::CONSOLEINIT(sola::ConsoleMode::Terminal);
    return sola::uty::SOLA_UTY(std::vector<std::string>(argv + 1, argv + argc));
}
