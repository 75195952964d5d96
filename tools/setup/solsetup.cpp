// The setup tool's run: banner, CONFIG.BBS, the drive and directory checks,
// then the files. Every check comes before the first file is touched, so a
// failed check leaves the installation as it was.
#include "tools/setup/solsetup.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/console.h"
#include "common/dir_record.h"
#include "common/texts.h"
#include "platform/dir_lock.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/replace_file.h"
#include "platform/text_lines.h"

namespace sola::solsetup {

namespace {

constexpr const char* BANNER = "SOLA SetUp ver 1.3";
constexpr const char* CONFIGNAME = "config.bbs";
constexpr const char* USERFILE = "USER.DAT";
constexpr const char* NUMFILE = "SOLA.num";  // the server opens it as SOLA.NUM

constexpr const char* USAGE =
    "usage: solsetup [directory]\n"
    "Prepares a new installation from directory/config.bbs (default: the working\n"
    "directory): makes the data and message directories, removes USER.DAT and\n"
    "writes a fresh SOLA.DIR, SOLA.num and FWD.BID. The directory is put directly\n"
    "in front of config.bbs, so it ends with / or \\.\n";

void usage_lines(const std::string& configbbs) {
    WRITELN(configbbs + TEXT(T::USERS_NOT_FOUND) + "***");
    WRITELN();
    WRITELN(TEXT(T::SETUP_USAGE_NAME_DIR));
    WRITELN(TEXT(T::SETUP_USAGE_START_IN));
    WRITELN();
    WRITELN(TEXT(T::SETUP_USAGE_EXAMPLE));
    WRITELN(TEXT(T::SETUP_USAGE_IF_THERE));
    WRITELN("A>SOLSETUP B:\\BBS\\<cr>");
    WRITELN("A>B:\\BBS>SOLSETUP<cr>");
}

// A directory path without its closing separator, on the host; "" is the
// working directory.
std::string dirname_of(const PATHNAME& path) {
    std::string name = path.str();
    if (!name.empty()) name.pop_back();
    return platform::host_path(name);
}

// The drive test mapped to the host: the place where the data directory is
// (or would be made) must be reachable. An empty path names no drive at all.
bool drive_ready(const PATHNAME& pathdat) {
    if (pathdat.empty()) return false;
    std::string parent = dirname_of(pathdat);
    const auto slash = parent.rfind('/');
    parent = slash == std::string::npos ? std::string() : parent.substr(0, slash + 1);
    const std::string here = platform::current_directory();
    const bool ok = platform::change_directory(parent);
    if (ok && !platform::change_directory(here))
        platform::fatal_file_error("returning to", here, errno);
    return ok;
}

// Makes the directory of path when nothing of its name exists. False when
// that fails; the result code is shown for the data directory only.
bool make_missing(const PATHNAME& path, bool show_code) {
    std::string name = path.str();
    if (!name.empty()) name.pop_back();
    // A path of one separator is a root, which is always there.
    if (!path.empty() && (name.empty() || platform::file_exists(name))) return true;
    WRITELN(path + TEXT(T::SETUP_MAKING_DIR));
    const bool made = !name.empty() && platform::make_directory(name);
    const int code = made ? 0 : (name.empty() ? ENOENT : errno);
    if (show_code) WRITELN(std::to_string(code));
    if (!made) WRITELN(TEXT(T::SETUP_CANNOT_MAKE_DIR));
    return made;
}

void write_file(const std::string& path, const std::string& bytes) {
    if (!platform::replace_file(path, bytes)) platform::fatal_file_error("writing", path, errno);
}

DIRFILE seedrecord(const CALLSTR& call, const char* number) {
    DIRFILE r;
    r.MAILNUMBER = number;
    r.SETBOARD = 'B';
    r.TOCALL = "ALL";
    r.TOBBS = call.view();
    r.FROMCALL = call.view();
    r.FROMBBS = call.view();
    r.RDATE = DATEZERO;
    r.ODATE = DATEZERO;
    r.RTIME = TIMEZERO;
    r.OTIME = TIMEZERO;
    r.SUBJECT = call + "/BBS Now Open";
    r.SIZE = "0";
    r.KILLFLAG = true;  // killed and not in use: a free slot that shows no message
    r.DUSE = false;
    r.SMARK1 = 0x0A;
    r.SMARK2 = 0x0A;
    return r;
}

}  // namespace

void CONFIGLINE(std::string_view line, SETUPVALUES& values) {
    if (line.empty() || line[0] == ';') return;
    const std::string_view key = line.substr(0, 3);
    std::string_view value = line.substr(std::min<std::size_t>(4, line.size()));
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    if (key == "DAT")
        values.PATHDAT = value;
    else if (key == "MSG")
        values.PATHMSG = value;
    else if (key == "BBS")
        values.CALL = value;
}

std::string SEEDDIR(const CALLSTR& call) {
    std::string bytes(2 * DIRFILE_SIZE, '\0');
    auto* out = reinterpret_cast<std::uint8_t*>(bytes.data());
    WRITEDIRFILE(seedrecord(call, "1"), out);
    WRITEDIRFILE(seedrecord(call, "2"), out + DIRFILE_SIZE);
    return bytes;
}

std::string SEEDNUM() {
    return "    3\r\n";
}

std::string SEEDBID(const CALLSTR& call) {
    const std::string date = DATEZERO;
    return date + " 1_" + call.str() + "\r\n" + date + " 2_" + call.str() + "\r\n";
}

int SOLSETUP(const std::vector<std::string>& args) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (args.size() > 1 || (!args.empty() && args[0].size() > 1 && args[0][0] == '-')) {
        std::fprintf(stderr, "solsetup: unexpected argument '%s'\n%s",
                     args[args.size() > 1 ? 1 : 0].c_str(), USAGE);
        return 2;
    }

    WRITELN(BANNER);
    const PATHNAME CONFIGBBS = (args.empty() ? std::string() : args[0]) + CONFIGNAME;
    SETUPVALUES values;
    {
        platform::TextLines config(CONFIGBBS.view());
        if (!config.is_open()) {
            usage_lines(CONFIGBBS);
            return 1;
        }
        std::string line;
        while (config.next(line)) CONFIGLINE(line, values);
    }
    const std::string DRIVE(values.PATHDAT.view().substr(0, 3));
    if (!drive_ready(values.PATHDAT)) {
        WRITELN(TEXT(T::SETUP_DRIVE) + DRIVE + TEXT(T::SETUP_DRIVE_NOT_READY));
        return 1;
    }
    if (!make_missing(values.PATHDAT, true)) return 1;
    if (!make_missing(values.PATHMSG, false)) return 1;

    // A running server keeps these files open and in memory: rewriting them
    // under it would corrupt the installation.
    std::string why;
    if (!platform::lock_data_directory(values.PATHDAT.view(), why)) {
        CONSOLEDONE();
        std::fprintf(stderr, "solsetup: %s\n", why.c_str());
        return 1;
    }

    const std::string dat = values.PATHDAT.str();
    if (!platform::remove_file(dat + USERFILE))
        platform::fatal_file_error("deleting", dat + USERFILE, errno);
    write_file(dat + BBS_DIR, SEEDDIR(values.CALL));
    write_file(dat + NUMFILE, SEEDNUM());
    write_file(dat + FWDBID, SEEDBID(values.CALL));
    WRITELN(TEXT(T::SETUP_DONE));
    return 0;
}

}  // namespace sola::solsetup
