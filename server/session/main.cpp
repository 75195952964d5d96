// The BBS server program.
#include "platform/files.h"
#include "server/session/startup.h"

int main(int argc, char** argv) {
    sola::platform::keep_files_private();
    return sola::SOLAMAIN(argc, argv);
}
