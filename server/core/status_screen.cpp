// The status bank: a frame with the version and the task rows, drawn once,
// and the fields the running task refreshes on each of its turns (time,
// date, message range, disk and memory, the port rows, the housekeeping
// notices). Each call writes only a few short fields, and nothing at all
// while the status bank is not meant to be seen.
#include "server/core/status_screen.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/soladef.h"
#include "common/texts.h"
#include "platform/clock.h"
#include "platform/free_memory.h"
#include "server/messages/index_state.h"

namespace sola {
namespace {

constexpr int FRAMETOP = 2;  // the frame takes rows 3 to 7
constexpr int TASKROW = 9;   // task n has row 9 + n
constexpr int ARROWCOL = 37;
constexpr const char* CREDIT = "Packet BBS for Linux";

const std::string HLINE = "\x86\xA2";
const std::string VLINE = "\x86\xA4";

void put(int x, int y, std::string_view text) {
    GOTOXY(x, y);
    WRITE(text);
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

std::string two(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

std::string right(std::string s, std::size_t width) {
    if (s.size() < width) s.insert(0, width - s.size(), ' ');
    return s;
}

std::string grouped(std::int64_t v) {
    std::string digits = std::to_string(v);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// /proc/meminfo once a second is plenty; the index loader asks after every
// record.
std::int64_t free_memory_now() {
    static std::int64_t read_at = -1000000;
    static std::int64_t bytes = 0;
    const std::int64_t now = platform::steady_ms();
    if (now - read_at >= 1000) {
        bytes = platform::free_memory_bytes();
        read_at = now;
    }
    return bytes;
}

void show_console_fields() {
    const platform::LocalTime t = platform::local_time();
    char date[32];
    std::snprintf(date, sizeof date, "%s %2d (%s) %04d ", SETMONTH[t.month], t.day,
                  SETWEEK[t.weekday], t.year);
    put(2, TASKROW, date);
    char n[16];
    std::snprintf(n, sizeof n, "Min:%5d", static_cast<int>(MINIMAMNUMBER));
    put(3, FRAMETOP + 3, n);
    std::snprintf(n, sizeof n, "Max:%5d", static_cast<int>(MAXIMAMNUMBER));
    put(3, FRAMETOP + 4, n);
    TEXTCOLOR(disk_free_colour(DFREE));
    put(54, 8, disk_free_field(DFREE));
    TEXTCOLOR(WHITE);
    WRITE(" Disk Free");
}

void show_housekeeping_fields() {
    TEXTCOLOR(CYAN);
    const std::string blank(26, ' ');
    put(2, 12, DELETEFLG ? TEXT(T::STATUS_DELETING) : blank);
    put(2, 13, RELOCATEFLG ? TEXT(T::STATUS_RELOCATING) : blank);
    if (EXIST || SHUTDOWNFLG) put(2, 14, TEXT(T::STATUS_ENDING));
    TEXTCOLOR(WHITE);
    SHOWFREEMEMORY();
}

void show_port_row() {
    std::string text;
    if (CONN[CN])
        text = TEXT(FWDSTART[CN] || FWDRECV[CN] ? T::STATUS_FORWARDING : T::STATUS_IN_USE) +
               std::string(CONCALL[CN]);
    else if (FWDSTART[CN])
        text = TEXT(T::STATUS_FWD_READY);
    else if (TNCCONNECTED[CN])
        text = TEXT(T::STATUS_WAITING);
    else
        text = TEXT(T::STATUS_NO_TNC);
    put(48, TASKROW + CN, text);
}

}  // namespace

// Up to 999,999,999 the figure in bytes, grouped by thousands and
// right-aligned in the 11 columns before " Disk Free". A larger figure
// would run into that text, so it is given in K, M, G or T (of 1024)
// instead, at most 8 digits and the unit.
std::string disk_free_field(std::int64_t bytes) {
    if (bytes < 0) bytes = 0;
    if (bytes <= 999'999'999) return right(grouped(bytes), 11);
    static constexpr char UNITS[] = "KMGTPE";
    int unit = 0;
    std::int64_t v = bytes / 1024;
    while (v > 99'999'999) {
        v /= 1024;
        ++unit;
    }
    return right(grouped(v) + UNITS[unit], 11);
}

int disk_free_colour(std::int64_t bytes) {
    if (bytes > 1'048'576) return GREEN;
    if (bytes > 524'288) return YELLOW;
    return RED;
}

// Kilobytes with one decimal in at least 6 positions and "KB". A host has
// far more memory than the field was made for: once the figure would reach
// the frame at column 75 it is given in MB, and blanks up to 11 columns
// wipe what a longer figure left behind.
std::string free_memory_field(std::int64_t bytes) {
    if (bytes < 0) bytes = 0;
    char b[32];
    const double kb = static_cast<double>(bytes) / 1024.0;
    std::snprintf(b, sizeof b, "%6.1fKB", kb);
    if (std::string_view(b).size() > 11) std::snprintf(b, sizeof b, "%6.1fMB", kb / 1024.0);
    if (std::string_view(b).size() > 11) std::snprintf(b, sizeof b, "%6.1fGB", kb / 1048576.0);
    std::string s = b;
    s.resize(11, ' ');
    return s;
}

void DRAWFRAME() {
    CURSOROFF();
    TEXTCOLOR(WHITE);
    put(1, FRAMETOP + 1, "\x86\xAE" + repeat(HLINE, 36) + "\x86\xB2");
    put(1, FRAMETOP + 2, VLINE + TEXT(T::STATUS_TITLE) + std::string(VERSION));
    put(25, FRAMETOP + 2, TEXT(T::STATUS_SUBTITLE) + VLINE);
    for (const int y : {FRAMETOP + 3, FRAMETOP + 4}) {
        put(1, y, VLINE);
        put(75, y, VLINE);
    }
    put(21, FRAMETOP + 4, CREDIT);
    put(1, FRAMETOP + 5, "\x86\xB6" + repeat(HLINE, 36) + "\x86\xBA");
    for (int n = 0; n <= 4; ++n) put(40, TASKROW + n, "Task[" + std::to_string(n) + "] ");
    put(48, TASKROW, "Console");
    put(48, TASKROW + 4, "System");
}

namespace {
bool status_shown() {
    return CRTF == 0 && TEXTBANKNUMBER == 1 && !CONN[0];
}
}  // namespace

bool STATUSCLOCKSHOWN() {
    return status_shown() && CONSOLEDRAWN();
}

namespace {
void refresh_fields(bool arrow) {
    TEXTCOLOR(WHITE);
    if (arrow) {
        put(ARROWCOL, CN == 0 ? TASKROW + 4 : TASKROW + CN - 1, "  ");
        put(ARROWCOL, TASKROW + CN, "->");
    }
    const platform::LocalTime t = platform::local_time();
    put(20, TASKROW, two(t.hour) + ":" + two(t.minute) + ":" + two(t.second));
    switch (CN) {
        case 0:
            show_console_fields();
            break;
        case 4:
            show_housekeeping_fields();
            break;
        default:
            show_port_row();
    }
}
}  // namespace

void DISPSCREEN(bool arrow) {
    if (status_shown()) refresh_fields(arrow);
    CONSOLEFLUSH();
}

void SHOWFREEMEMORY() {
    TEXTCOLOR(WHITE);
    put(64, FRAMETOP + 4, free_memory_field(free_memory_now()));
}

}  // namespace sola
