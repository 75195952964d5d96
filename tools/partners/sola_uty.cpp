// The partner registration tool's run. Each answer is written at once as
// one whole 13-byte record: at the partner's own record when the callsign
// is listed (as typed), else at the end of FWD.NUM.
#include "tools/partners/sola_uty.h"

#include <cerrno>
#include <cstdio>

#include "common/case.h"
#include "common/console.h"
#include "common/numbers.h"
#include "common/texts.h"
#include "platform/dir_lock.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/text_lines.h"

namespace sola::uty {

namespace {

constexpr const char* BANNER = "*** SOLA utility ver 2.0 ***";
constexpr const char* CONFIGNAME = "config.bbs";
constexpr const char* FWDNUMNAME = "fwd.num";  // the server opens it as FWD.NUM
// A longer directory argument is cut to this many characters without a message, and DAT_WIDTH does
// the same to the DAT value.
constexpr std::size_t PATHF_WIDTH = 79;
constexpr std::size_t DAT_WIDTH = 64;

constexpr const char* USAGE =
    "usage: sola_uty [directory]\n"
    "Registers forwarding partners in FWD.NUM of the data directory that\n"
    "directory/config.bbs names (default: the working directory's config.bbs).\n"
    "The directory is put directly in front of config.bbs, so it ends with / or \\.\n"
    "Each partner starts at the number SOLA.NUM holds now; an empty answer ends.\n";

bool ends_with_separator(std::string_view path) {
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

void show_records(const std::vector<LAST>& records) {
    WRITELN(TEXT(T::UTY_HEADER));
    for (const LAST& r : records) WRITELN(r.CALL + "/" + r.NUM.str());
}

// The position counts records, not bytes: with 13-byte records, position 2 starts at byte 26. The
// flush hands each record to the system before the next question, so a failed write ends the run
// at the answer it belongs to.
void write_record(std::FILE* f, const std::string& path, const LAST& rec, long position) {
    std::uint8_t raw[LAST_SIZE];
    WRITELAST(rec, raw);
    if (std::fseek(f, position * static_cast<long>(LAST_SIZE), SEEK_SET) != 0 ||
        std::fwrite(raw, LAST_SIZE, 1, f) != 1 || std::fflush(f) != 0)
        platform::fatal_file_error("writing", path, errno);
}

// NUM as the tool writes it: the number right-aligned in 5 positions.
NUMSTR start_number(const std::string& path) {
    std::FILE* f = platform::open_file(path, "rb");
    if (!f) platform::fatal_file_error("opening", path, errno);
    char buf[256];
    const std::size_t got = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    std::int32_t n = 0;
    if (!FIRSTNUMBER(std::string_view(buf, got), n))
        platform::fatal("sola_uty: " + path + " holds no message number");
    // FIRSTNUMBER lets nothing above 99999 through, so five digits and the terminator fit; 42
    // becomes "   42".
    char text[8];
    std::snprintf(text, sizeof text, "%5d", static_cast<int>(n));
    return text;
}

}  // namespace

bool DATLINE(std::string_view line, std::string& value) {
    const std::string upper = UPPERCASE(line);
    if (upper.compare(0, 3, "DAT") != 0) return false;
    // A tab anywhere in the line wins over an earlier blank, so "DAT a\tb/" gives "B/" and the "a"
    // is lost.
    auto sep = upper.find('\t');
    if (sep == std::string::npos) sep = upper.find(' ');
    // A DAT line without a separator names no directory. Blanks and tabs
    // before the value are dropped, as the server reads the line.
    const auto start = sep == std::string::npos ? sep : upper.find_first_not_of(" \t", sep);
    value = start == std::string::npos ? std::string() : upper.substr(start, DAT_WIDTH);
    return true;
}

// A piece shorter than a record at the end is left out. A read error ends the program instead of
// returning a short list, because SOLA_UTY takes the list's size as the position for new records.
std::vector<LAST> READFWDNUM(std::string_view path) {
    std::vector<LAST> records;
    std::FILE* f = platform::open_file(path, "rb");
    if (!f) return records;
    std::uint8_t raw[LAST_SIZE];
    while (std::fread(raw, LAST_SIZE, 1, f) == 1) records.push_back(READLAST(raw));
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) platform::fatal_file_error("reading", path, EIO);
    return records;
}

// Blanks are trimmed before the cut at "-", so a blank just before the dash stays: "QA1 -1" gives
// "QA1 ".
CALLSTR CLEANCALL(std::string_view answer) {
    const auto first = answer.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    answer = answer.substr(first, answer.find_last_not_of(' ') - first + 1);
    return answer.substr(0, answer.find('-'));
}

// Only the leading run of digits is parsed: "42 7" gives 42, while "abc" leaves an empty run and
// is refused.
bool FIRSTNUMBER(std::string_view text, std::int32_t& value) {
    const auto start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return false;
    text.remove_prefix(start);
    const auto end = text.find_first_not_of("0123456789");
    return parse_decimal(text.substr(0, end), value, 0, 99999);
}

int SOLA_UTY(const std::vector<std::string>& args) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    // A lone "-" passes as a directory. With two or more arguments the message names the second
    // one.
    if (args.size() > 1 || (!args.empty() && args[0].size() > 1 && args[0][0] == '-')) {
        std::fprintf(stderr, "sola_uty: unexpected argument '%s'\n%s",
                     args[args.size() > 1 ? 1 : 0].c_str(), USAGE);
        return 2;
    }

    std::string PATHF = args.empty() ? std::string() : args[0].substr(0, PATHF_WIDTH);
    {
        platform::TextLines config(PATHF + CONFIGNAME);
        if (!config.is_open()) {
            if (!ends_with_separator(PATHF)) WRITELN(TEXT(T::UTY_BAD_DIRECTORY));
            WRITELN(PATHF + "CONFIG.BBS" + TEXT(T::USERS_NOT_FOUND));
            return 1;
        }
        std::string line, value;
        while (config.next(line))
            if (DATLINE(line, value)) {
                // From here on PATHF is the data directory, no longer the place of config.bbs. A
                // relative value counts from the working directory, and without a DAT line the
                // argument itself stays in use.
                PATHF = value;
                break;
            }
    }

    // The server rewrites FWD.NUM while it forwards: registering beside it
    // would lose one of the two writes.
    std::string why;
    if (!platform::lock_data_directory(PATHF, why)) {
        CONSOLEDONE();
        std::fprintf(stderr, "sola_uty: %s\n", why.c_str());
        return 1;
    }

    const std::string fwdnum = PATHF + FWDNUMNAME;
    // Checked before the open below, which creates a missing file; the answer also picks the open
    // mode, since "w+b" would empty an existing file.
    const bool existed = platform::file_exists(fwdnum);
    WRITELN(BANNER);
    WRITELN();
    WRITELN(TEXT(T::UTY_REGISTERING) + (existed ? std::string() : TEXT(T::UTY_NEW_FILE)));
    // The callsigns as listed or typed in this run, each with its record.
    std::vector<CALLSTR> FWDCALL;
    // Entry k belongs to FWDCALL[k], so both lists must grow together. Several entries may hold
    // the same position once a partner has been typed again.
    std::vector<long> FWDSEEK;
    if (existed) {
        const std::vector<LAST> records = READFWDNUM(fwdnum);
        WRITELN(TEXT(T::UTY_COUNT_BEFORE) + std::to_string(records.size()) +
                TEXT(T::UTY_COUNT_AFTER));
        show_records(records);
        for (const LAST& r : records) {
            FWDCALL.push_back(r.CALL);
            FWDSEEK.push_back(static_cast<long>(FWDSEEK.size()));
        }
    }
    WRITELN(TEXT(T::UTY_ASK));
    WRITELN(TEXT(T::UTY_ASK_END));

    std::FILE* f = platform::open_file(fwdnum, existed ? "r+b" : "w+b");
    if (!f) platform::fatal_file_error("opening", fwdnum, errno);
    // Only whole records count, so the next new record overwrites a short piece at the end: a
    // 30-byte file has 2 records and the third goes to byte 26.
    long records = static_cast<long>(READFWDNUM(fwdnum).size());
    for (;;) {
        WRITE("BBS: ");
        const CALLSTR BBSCALL = UPPERCASE(READLN(79));
        if (BBSCALL.empty()) break;
        LAST LASTDATA;
        LASTDATA.CALL = CLEANCALL(BBSCALL);
        // Only blanks, or an SSID alone: no callsign to register.
        if (LASTDATA.CALL.empty()) continue;
        long position = records;
        // The comparison uses the answer before CLEANCALL. With QA1 listed, "QA1-1" finds no match
        // and adds a record for QA1; typed again, it finds its own entry and rewrites that record.
        for (std::size_t k = 0; k < FWDCALL.size(); ++k)
            if (FWDCALL[k] == BBSCALL) {
                position = FWDSEEK[k];
                break;
            }
        // Read afresh for each answer. If this fails the program ends, but the records of earlier
        // answers are already written.
        LASTDATA.NUM = start_number(PATHF + FILE_NUM);
        write_record(f, fwdnum, LASTDATA, position);
        if (position == records) ++records;
        FWDCALL.push_back(BBSCALL);
        FWDSEEK.push_back(position);
    }
    // Closed before the list is read back, so the result shows what the file holds and not what
    // was typed.
    if (std::fclose(f) != 0) platform::fatal_file_error("closing", fwdnum, errno);

    WRITELN(TEXT(T::UTY_RESULT));
    show_records(READFWDNUM(fwdnum));
    return 0;
}

}  // namespace sola::uty
