// SOLA.NUM: a text file whose first integer is the next number to hand out.
// The server writes it right-aligned in five columns with CR LF; the
// console's set-number command writes the bare digits. Every rewrite
// replaces the whole file in one step, so a crash never leaves it empty.
#include "server/messages/message_number.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "common/numbers.h"
#include "platform/files.h"
#include "platform/replace_file.h"
#include "server/core/file_faults.h"
#include "server/messages/index_state.h"
#include "server/messages/message_index.h"

namespace sola {

namespace {

constexpr std::int32_t TOPNUMBER = 99999;

std::string numfile() {
    return PATH_DAT + std::string_view(FILE_NUM);
}

// What opening SOLA.NUM found.
enum class NumFile { Missing, Unreadable, Read };

// The first integer of the file, blanks and line ends before it skipped.
NumFile readnum(std::int32_t& n) {
    std::FILE* f = platform::open_file(numfile(), "rb");
    if (!f) return NumFile::Missing;
    char buf[64];
    const std::size_t got = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    std::size_t i = 0;
    while (i < got && (buf[i] == ' ' || buf[i] == '\t' || buf[i] == '\r' || buf[i] == '\n')) ++i;
    if (i < got && buf[i] == '+') ++i;
    std::size_t j = i;
    while (j < got && buf[j] >= '0' && buf[j] <= '9') ++j;
    if (j == i || j - i > 9) return NumFile::Unreadable;
    if (!parse_decimal(std::string_view(buf + i, j - i), n)) return NumFile::Unreadable;
    // 0 or a number beyond the range would become a message that cannot exist.
    if (n < 1 || n > TOPNUMBER) return NumFile::Unreadable;
    return NumFile::Read;
}

// False, with errno set and the old file in place, when it failed.
bool writenum(std::string_view bytes) {
    if (platform::replace_file(numfile(), bytes)) return true;
    WRITEFAULT(numfile(), errno);
    return false;
}

bool writenum5(std::int32_t n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%5d\r\n", static_cast<int>(n));
    return writenum(buf);
}

std::int32_t after(std::int32_t n) {
    return n >= TOPNUMBER ? 1 : n + 1;
}

}  // namespace

NUMSTR SETNUMBER(std::string_view text) {
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return "-1";
    text.remove_prefix(start);
    if (const auto blank = text.find(' '); blank != std::string_view::npos)
        text = text.substr(0, blank);
    const auto first = text.find_first_of("0123456789");
    if (first == std::string_view::npos) return "-1";
    const auto last = text.find_last_of("0123456789");
    return text.substr(first, last - first + 1);  // NUMSTR keeps the first five
}

NUMSTR TAKENUMBER() {
    std::int32_t n = 0;
    switch (readnum(n)) {
        case NumFile::Missing:
            n = 1;
            break;
        case NumFile::Unreadable:
            n = after(MAXIMAMNUMBER < 0 ? 0 : MAXIMAMNUMBER);
            break;
        case NumFile::Read:
            break;
    }
    std::int32_t tries = 0;
    while (NUMBERINUSE(n)) {
        if (++tries == TOPNUMBER) return "-1";
        n = after(n);
    }
    if (!writenum5(after(n))) return "";
    MAXIMAMNUMBER = n;
    return std::to_string(n);
}

void RETURNNUMBER() {
    std::int32_t n = 0;
    // Missing or unreadable: there is nothing sensible to step back from.
    if (readnum(n) != NumFile::Read) return;
    if (writenum5(n - 1 < 1 ? 1 : n - 1)) --MAXIMAMNUMBER;
}

void PUTMAILNUMBER(std::string_view text) {
    const NUMSTR n = SETNUMBER(text);
    std::int32_t v = 0;
    if (n == "-1" || !parse_decimal(n, v) || v <= MAXIMAMNUMBER) return;
    writenum(n.view());  // a failure has been told on the console
}

NUMSTR HIGHNUMBER() {
    return std::to_string(MAXIMAMNUMBER);
}

}  // namespace sola
