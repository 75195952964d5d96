// The capture file. Bytes go through the stdio buffer; a write or close
// that fails ends the program with the file-error line, as a file operation
// without its own recovery does everywhere in the system.
#include "terminal/capture_file.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "common/console.h"
#include "common/texts.h"
#include "platform/fatal.h"
#include "platform/files.h"

namespace sola::kotori {
namespace {

std::FILE* REC_FILE = nullptr;

}  // namespace

void FILE_REC() {
    if (DOWN_FLAG) {
        CLOSECAPTURE();
        WRITELN(TEXT(T::KOTORI_REC_END));
        return;
    }
    WRITE(TEXT(T::KOTORI_REC_ASK));
    REC_FN = READLN(static_cast<int>(REC_FN.capacity));
    errno = 0;
    REC_FILE = platform::open_file(REC_FN, "wb");
    const int result = REC_FILE != nullptr ? 0 : (errno != 0 ? errno : EIO);
    WRITELN("IOResult=" + std::to_string(result));
    DOWN_FLAG = result == 0;
}

void CAPTUREBYTE(char c) {
    if (!DOWN_FLAG) return;
    if (std::fputc(static_cast<unsigned char>(c), REC_FILE) == EOF)
        platform::fatal_file_error("writing", REC_FN, errno);
}

void CLOSECAPTURE() {
    if (!DOWN_FLAG) return;
    DOWN_FLAG = false;
    std::FILE* f = REC_FILE;
    REC_FILE = nullptr;
    if (std::fclose(f) != 0) platform::fatal_file_error("closing", REC_FN, errno);
}

}  // namespace sola::kotori
