// sola_dir_renumber: compacts and renumbers the message directory offline.
#include <string>
#include <vector>

#include "common/console.h"
#include "platform/files.h"
#include "tools/renumber/renumber.h"

int main(int argc, char** argv) {
    sola::platform::keep_files_private();
    sola::CONSOLEINIT(sola::ConsoleMode::Terminal);
    return sola::renumber::SOLA_DIR_RENUMBER(std::vector<std::string>(argv + 1, argv + argc));
}
