// kotori3: the TNC terminal, run in an installation directory. No
// arguments.
#include "common/console.h"
#include "common/soladef.h"
#include "common/texts.h"
#include "terminal/kotori.h"

int main() {
    sola::INITSOLADEF();
    sola::LOADTEXTS();
    sola::CONSOLEINIT(sola::ConsoleMode::Terminal);
    const int code = sola::kotori::KOTORI();
    sola::CONSOLEDONE();
    return code;
}
