// The renumber tool's run. SOLA.DIR is never left half rewritten: the old
// file is copied to SOLA.$$$ first, the compacted directory replaces
// SOLA.DIR in one step, and the renumbered records are kept in memory and
// replace it in one step again, so an interruption at any moment leaves a
// whole directory under SOLA.DIR and the previous one under SOLA.$$$.
#include "tools/renumber/renumber.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "common/console.h"
#include "common/dir_record.h"
#include "common/numbers.h"
#include "common/texts.h"
#include "platform/dir_lock.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/replace_file.h"
#include "platform/text_lines.h"

namespace sola::renumber {

namespace {

constexpr const char* BANNER = "SOLA_DIR_RENUMBER ver 2.2";
constexpr const char* CONFIGNAME = "CONFIG.BBS";
constexpr std::int32_t TOPNUMBER = 99999;

constexpr const char* USAGE =
    "usage: sola_dir_renumber\n"
    "Compacts the message directory SOLA.DIR of the installation in the working\n"
    "directory (its CONFIG.BBS names the data directory), keeps the old one as\n"
    "SOLA.$$$ and renumbers the messages as chosen from the menu.\n";

// Number text -> record position. The server's index keeps equal numbers
// with the later record first, so the later position is the one found.
std::unordered_map<std::string, std::int32_t> SEEKINDEX;

std::string datfile(const char* name) {
    return PATH_DAT + std::string_view(name);
}

std::string right5(std::string_view text) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%5.*s", static_cast<int>(text.size()), text.data());
    return buf;
}

std::int32_t value_of(std::string_view text) {
    std::int32_t v = 0;
    parse_decimal(text, v);
    return v;
}

// APPENDMEM's part that matters here: the index entry and the live range.
void APPENDMEM(const DIRFILE& record, std::int32_t position) {
    SEEKINDEX.insert_or_assign(record.MAILNUMBER.str(), position);
    std::int32_t v = 0;
    if (!parse_decimal(record.MAILNUMBER, v) || !record.DUSE || record.KILLFLAG) return;
    MINIMAMNUMBER = std::min(MINIMAMNUMBER, v);
    MAXIMAMNUMBER = std::max(MAXIMAMNUMBER, v);
}

// How many records a run over [first, last] meets: the numbers visited are
// written without leading zeros, so only index entries in that form count.
std::int32_t records_in_range(std::int32_t first, std::int32_t last) {
    std::int32_t n = 0;
    for (const auto& [number, position] : SEEKINDEX) {
        std::int32_t v = 0;
        if (parse_decimal(number, v, first, last) && std::to_string(v) == number) ++n;
    }
    return n;
}

// The number SOLA.NUM holds after the last one given out: the server's
// numbers wrap from 99999 to 1.
std::string after(std::string_view number) {
    return value_of(number) >= TOPNUMBER ? std::string("1") : INCNUMBER(number);
}

void replace_or_end(const std::string& path, std::string_view bytes) {
    if (!platform::replace_file(path, bytes)) platform::fatal_file_error("writing", path, errno);
}

}  // namespace

void CONFIGLINE(std::string_view line) {
    const auto sep = line.find_first_of(" \t");
    if (sep == std::string_view::npos) return;
    std::string_view value = line.substr(sep + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    if (line.substr(0, sep) == "DAT") PATH_DAT = value;
}

bool BBSSETUP() {
    platform::TextLines config(CONFIGNAME);
    if (!config.is_open()) return false;
    std::string line;
    while (config.next(line)) CONFIGLINE(line);
    return true;
}

void SETUPDIR() {
    SEEKINDEX.clear();
    DIRBYTES.clear();
    DIRLOADED = false;
    ALIVEMSG = 0;
    MINIMAMNUMBER = MAXIMAMNUMBER = 0;
    const std::string dir = datfile(BBS_DIR);
    std::FILE* f = platform::open_file(dir, "rb");
    // Without a SOLA.DIR there is nothing to compact, and an older SOLA.$$$
    // may be the only copy left of a directory: it stays.
    if (!f) return;
    std::string old;
    char buf[65536];
    std::size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) old.append(buf, got);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) platform::fatal_file_error("reading", dir, EIO);
    replace_or_end(datfile(BACKUP_DIR), old);

    // A short piece after the last whole record is no record; SOLA.$$$ keeps it.
    const std::size_t records = old.size() / DIRFILE_SIZE;
    std::int32_t position = 0;
    for (std::size_t i = 0; i < records; ++i) {
        const char* raw = old.data() + i * DIRFILE_SIZE;
        const DIRFILE r = READDIRFILE(reinterpret_cast<const std::uint8_t*>(raw));
        if (i == 0) {
            // The first record stays whatever its flags and seeds the range.
            SEEKINDEX.insert_or_assign(r.MAILNUMBER.str(), 0);
            MINIMAMNUMBER = MAXIMAMNUMBER = value_of(r.MAILNUMBER);
        } else if (r.DUSE) {
            APPENDMEM(r, ++position);
        } else {
            continue;
        }
        DIRBYTES.append(raw, DIRFILE_SIZE);
        ++ALIVEMSG;
    }
    DIRLOADED = records > 0;
    replace_or_end(dir, DIRBYTES);
}

std::int32_t GETSEEKNUMBER(std::string_view number) {
    const auto it = SEEKINDEX.find(std::string(number));
    return it == SEEKINDEX.end() ? -1 : it->second;
}

std::string NEXTNUMBER(std::string_view text, char job) {
    return job == '3' ? DECNUMBER(text) : INCNUMBER(text);
}

void PUTMAILNUMBER(std::string_view text) {
    const auto first = text.find_first_of("0123456789");
    std::string number = "-1";
    if (first != std::string_view::npos) {
        const auto last = text.find_last_of("0123456789");
        number = text.substr(first, last - first + 1).substr(0, 5);
    }
    replace_or_end(datfile(FILE_NUM), number);
}

void RENUMBER(char job, std::string NEWNUMBER) {
    const bool down = job == '3';
    const std::int32_t STARTNUM = value_of(down ? MAXNUMBER : MINNUMBER);
    const std::int32_t ENDNUM = value_of(down ? MINNUMBER : MAXNUMBER);

    WINDOW(1, 1, 80, 25);
    CLRSCR();
    CURSOROFF();
    GOTOXY(11, 3);
    WRITE(TEXT(T::RENUM_OLD));
    GOTOXY(11, 4);
    WRITE(TEXT(T::RENUM_NEW));
    std::string given;  // the last new number given out
    // Counted as integers: stepping the text would turn 99999 into 10000 and
    // never reach the end.
    for (std::int32_t n = STARTNUM; down ? n >= ENDNUM : n <= ENDNUM; down ? --n : ++n) {
        const std::string NUMBER = std::to_string(n);
        const std::int32_t SEEKNUM = GETSEEKNUMBER(NUMBER);
        if (SEEKNUM < 0) continue;  // a number without a record uses up no new number
        GOTOXY(18, 3);
        WRITE(right5(NUMBER));
        GOTOXY(18, 4);
        WRITE(right5(NEWNUMBER));
        auto* raw = reinterpret_cast<std::uint8_t*>(DIRBYTES.data()) +
                    static_cast<std::size_t>(SEEKNUM) * DIRFILE_SIZE;
        DIRFILE r = READDIRFILE(raw);
        r.MAILNUMBER = NEWNUMBER;
        WRITEDIRFILE(r, raw);
        given = NEWNUMBER;
        NEWNUMBER = NEXTNUMBER(NEWNUMBER, job);
    }
    replace_or_end(datfile(BBS_DIR), DIRBYTES);
    // Method 3 keeps the highest number, so the server goes on after it;
    // the others go on after the last number given out.
    if (down)
        PUTMAILNUMBER(after(MAXNUMBER));
    else
        PUTMAILNUMBER(given.empty() ? NEWNUMBER : after(given));
}

int SOLA_DIR_RENUMBER(const std::vector<std::string>& args) {
    if (!args.empty()) {
        if (args[0] == "--help" || args[0] == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        std::fprintf(stderr, "sola_dir_renumber: unexpected argument '%s'\n%s", args[0].c_str(),
                     USAGE);
        return 2;
    }

    CLRSCR();
    WRITELN(BANNER);
    WRITELN();
    if (!BBSSETUP()) {
        WRITELN();
        WRITELN(std::string(CONFIGNAME) + TEXT(T::USERS_NOT_FOUND));
        return 1;
    }
    // Rewriting SOLA.DIR under a running server would corrupt its index.
    std::string why;
    if (!platform::lock_data_directory(PATH_DAT.view(), why)) {
        CONSOLEDONE();
        std::fprintf(stderr, "sola_dir_renumber: %s\n", why.c_str());
        return 1;
    }

    WRITE(PATH_DAT + TEXT(T::RENUM_LOADING));
    SETUPDIR();
    WRITELN();
    MINNUMBER = std::to_string(MINIMAMNUMBER);
    MAXNUMBER = std::to_string(MAXIMAMNUMBER);
    WRITELN(TEXT(T::RENUM_LOWEST) + right5(MINNUMBER));
    WRITELN(TEXT(T::RENUM_HIGHEST) + right5(MAXNUMBER));
    WRITELN(TEXT(T::RENUM_ALIVE) + right5(std::to_string(ALIVEMSG)));

    WINDOW(1, 7, 80, 20);
    WRITELN(TEXT(T::RENUM_MENU_FROM_ANY));
    WRITELN(TEXT(T::RENUM_MENU_FROM_LOWEST));
    WRITELN(TEXT(T::RENUM_MENU_TO_HIGHEST));
    WRITELN(TEXT(T::RENUM_MENU_QUIT));
    WRITELN();
    WRITE(TEXT(T::RENUM_MENU_PROMPT));
    const std::string answer = READLN(80);
    const char JOB = answer.empty() ? '0' : answer[0];
    if (JOB != '1' && JOB != '2' && JOB != '3') return 0;  // the compaction stays

    if (!DIRLOADED) {
        // Nothing was loaded, so there is nothing to renumber in.
        const std::string dir = datfile(BBS_DIR);
        if (!platform::file_exists(dir)) platform::fatal_file_error("opening", dir, ENOENT);
        platform::fatal("sola_dir_renumber: " + dir + " holds no records");
    }
    WRITELN();
    std::string NEWNUMBER = JOB == '3' ? MAXNUMBER.str() : MINNUMBER.str();
    if (JOB == '1') {
        WRITELN(TEXT(T::RENUM_FROM_ANY));
        WRITE(TEXT(T::RENUM_FIRST_NUMBER));
        const std::string typed = READLN(5);
        // The new numbers must stay numbers the server can hand out: a text
        // that is no number, or a run past 99999, would give messages numbers
        // that clash or that no lookup finds.
        const std::int32_t count = records_in_range(MINIMAMNUMBER, MAXIMAMNUMBER);
        const std::int32_t highest = TOPNUMBER - (count > 0 ? count - 1 : 0);
        std::int32_t first = 0;
        if (!parse_decimal(typed, first, 1, highest)) {
            WRITELN("*** " + typed + ": the first number must be 1 to " + std::to_string(highest));
            return 1;
        }
        NEWNUMBER = std::to_string(first);
    } else {
        WRITELN(TEXT(JOB == '2' ? T::RENUM_FROM_LOWEST : T::RENUM_TO_HIGHEST));
    }

    RENUMBER(JOB, NEWNUMBER);
    WRITELN();
    WRITELN(TEXT(T::RENUM_DONE));
    CURSORON();
    return 0;
}

}  // namespace sola::renumber
