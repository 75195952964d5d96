// The free-space test counts the header lines as they are written, with 10
// bytes to spare. A failure to open the target is explained by its cause
// where the sysop can act on it: a read-only file system, a missing
// directory or device, an I/O error.
#include "server/messages/export.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "common/numbers.h"
#include "common/soladef.h"
#include "common/texts.h"
#include "platform/files.h"
#include "server/core/scheduler.h"
#include "server/messages/message_file.h"
#include "server/messages/reading.h"
#include "server/tnc/channel_routines.h"

namespace sola {
namespace {

// EXPORTMAIL builds the header lines in memory, checks the room and the source, then writes header
// and message to the target in one pass. Both checks come before the target is opened, so a
// refusal there leaves it untouched. During the copy the flag ok carries success, and a failure is
// explained only once both files are closed.
constexpr int BYTES_PER_YIELD = 1000;
constexpr std::int64_t SPARE = 10;

// The separator stays on: "C:\MAIL\X.TXT" gives "C:\MAIL\", "A:X.TXT" gives "A:", and a bare name
// gives an empty string.
std::string directoryof(std::string_view filename) {
    const std::size_t slash = filename.find_last_of("\\/:");
    return slash == std::string_view::npos ? std::string()
                                           : std::string(filename.substr(0, slash + 1));
}

void explain(int err) {
    switch (err) {
        case EROFS:
            CRTOUTLN(TEXT(T::EXPORT_WRITE_PROTECT), RED);
            break;
        case ENOENT:
        case ENOTDIR:
        case ENODEV:
        case ENXIO:
            CRTOUTLN(TEXT(T::EXPORT_NOT_READY), RED);
            break;
        case EIO:
            CRTOUTLN(TEXT(T::EXPORT_SECTOR), RED);
            break;
        default:
            break;
    }
}

}  // namespace

void EXPORTMAIL(const DIRFILE& record, std::string_view filename) {
    std::string head;
    for (const std::string& line : READERHEADER(record, true)) head += line + "\r\n";
    std::int32_t size = 0;
    const std::string_view sz = record.SIZE.view();
    parse_decimal(sz.substr(std::min(sz.find_first_not_of(' '), sz.size())), size);
    const std::int64_t free = platform::free_bytes(platform::host_path(directoryof(filename)));
    // A negative free figure skips this test and the copy is tried anyway. A SIZE of 512 with 200
    // header bytes needs 722 bytes free.
    if (free >= 0 && free < size + static_cast<std::int64_t>(head.size()) + SPARE) {
        CRTOUTLN(TEXT(T::EXPORT_NO_SPACE), RED);
        return;
    }
    if (!FILEEXIST(record.FILEPATH.view())) {
        CRTOUTLN(TEXT(T::EXPORT_NO_SOURCE), RED);
        return;
    }
    const bool append = FILEEXIST(filename);
    if (append) CRTOUTLN(std::string(filename) + TEXT(T::EXPORT_APPENDING), YELLOW);
    std::FILE* out = platform::open_file(filename, append ? "ab" : "wb");
    if (!out) {
        explain(errno);
        return;
    }
    std::FILE* in = platform::open_file(record.FILEPATH.view(), "rb");
    bool ok = in && std::fwrite(head.data(), 1, head.size(), out) == head.size();
    long count = 0;
    // c is an int so that a data byte of 0xFF is not taken for EOF.
    for (int c = 0; ok && (c = std::getc(in)) != EOF;) {
        ok = std::putc(c, out) != EOF;
        if (++count % BYTES_PER_YIELD == 0) NEXTTASK();
    }
    // Saved before the closing calls, which may overwrite errno.
    const int err = errno;
    if (in) std::fclose(in);
    // fclose stands first so that the target is closed even after a failed copy; it also writes
    // out buffered bytes, so its result counts.
    if (std::fclose(out) != 0 || !ok) explain(err);
}

}  // namespace sola
