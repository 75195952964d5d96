// The BBS server program.
#include "server/session/startup.h"

int main(int argc, char** argv) {
    return sola::SOLAMAIN(argc, argv);
}
