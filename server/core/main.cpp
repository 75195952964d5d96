// The BBS server program.
#include "server/core/startup.h"

int main(int argc, char** argv) {
    return sola::SOLAMAIN(argc, argv);
}
