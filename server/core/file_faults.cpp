// The console line goes to the session bank, the console's log (and a
// headless server's standard output), even while the status screen is
// shown; standard error gets it with the program's name in front.
#include "server/core/file_faults.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/console.h"
#include "common/soladef.h"
#include "platform/files.h"

namespace sola {

void FILEFAULT(std::string_view line) {
    const int shown = TEXTBANKNUMBER;
    if (shown != 0) SHOWBANK(0);
    TEXTCOLOR(RED);
    WRITELN(line);
    TEXTCOLOR(WHITE);
    if (shown != 0) SHOWBANK(shown);
    std::fprintf(stderr, "sola: %.*s\n", static_cast<int>(line.size()), line.data());
}

void WRITEFAULT(std::string_view path, int err) {
    FILEFAULT("writing " + std::string(path) + ": " + std::strerror(err));
}

std::string NOTSAVED(int err) {
    if (err == EMSGSIZE)
        return "*** Too long, not saved (" + std::to_string(MAXSIZEKB) + " KB at most)";
    const bool full = err == ENOSPC || err == EDQUOT || err == EFBIG;
    return full ? "*** Disk full, not saved" : "*** Disk error, not saved";
}

void DAMAGEREPORT(std::string_view path, std::int64_t bad, std::int64_t firstbad,
                  std::int64_t tornbytes) {
    if (bad == 0 && tornbytes == 0) return;
    std::string line(path);
    line += ": ";
    if (bad > 0)
        line += std::to_string(bad) + (bad == 1 ? " record" : " records") +
                " that cannot be valid (the first at byte " + std::to_string(firstbad) + ")";
    if (bad > 0 && tornbytes > 0) line += " and ";
    if (tornbytes > 0)
        line += "an incomplete last record of " + std::to_string(tornbytes) + " bytes";
    line += bad + (tornbytes > 0 ? 1 : 0) == 1 ? " is" : " are";
    FILEFAULT(line + " ignored; the file is left as it is");
}

bool ROOMFOR(std::int64_t bytes) {
    const std::int64_t free = platform::free_bytes(platform::host_path(PATH_DAT));
    return free < 0 || free - bytes >= DISKRESERVEKB * 1024;
}

}  // namespace sola
