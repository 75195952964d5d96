// USER.DAT and the user list: loading at start-up (or creating the file on
// the first start), lookups, single-record reads and writes, and the
// operations a session runs on its own record, the connected-calls list
// among them.
#include "server/session/users.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/callsign.h"
#include "common/case.h"
#include "common/console.h"
#include "common/dates.h"
#include "common/stamps.h"
#include "common/texts.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "server/core/file_faults.h"
#include "server/tnc/line_protocol.h"

namespace sola {
namespace {

using Bytes = std::uint8_t[USERF_SIZE];

// The connected-calls list shows at most this many stations.
constexpr int LISTLINES = 20;

// Opens USER.DAT; nullptr when it does not exist. Any other failure ends the
// program.
std::FILE* open_users(const char* mode) {
    const std::string path = USERDATPATH();
    std::FILE* f = platform::open_file(path, mode);
    if (f == nullptr && errno != ENOENT) platform::fatal_file_error("opening", path, errno);
    return f;
}

void seek_record(std::FILE* f, std::int32_t number) {
    if (std::fseek(f, static_cast<long>(number) * static_cast<long>(USERF_SIZE), SEEK_SET) != 0)
        platform::fatal_file_error("seeking in", USERDATPATH(), errno);
}

void read_bytes(std::FILE* f, Bytes& b) {
    if (std::fread(b, 1, USERF_SIZE, f) != USERF_SIZE) {
        if (std::ferror(f)) platform::fatal_file_error("reading", USERDATPATH(), errno);
        platform::fatal("reading " + USERDATPATH() + ": a record lies past the end of the file");
    }
}

USERF read_record(std::FILE* f) {
    Bytes b;
    read_bytes(f, b);
    return READUSERF(b);
}

// False, with errno set and the console told, when the write failed.
bool write_record(std::FILE* f, const USERF& rec) {
    Bytes b;
    WRITEUSERF(rec, b);
    if (std::fwrite(b, 1, USERF_SIZE, f) == USERF_SIZE && std::fflush(f) == 0) return true;
    const int err = errno;
    WRITEFAULT(USERDATPATH(), err);
    errno = err;
    return false;
}

void close_users(std::FILE* f) {
    if (std::fclose(f) != 0) platform::fatal_file_error("closing", USERDATPATH(), errno);
}

std::int32_t records_in(std::FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0)
        platform::fatal_file_error("seeking in", USERDATPATH(), errno);
    const long size = std::ftell(f);
    if (size < 0) platform::fatal_file_error("measuring", USERDATPATH(), errno);
    return static_cast<std::int32_t>(size / static_cast<long>(USERF_SIZE));
}

std::string login_stamp() {
    return TODAYSTR() + NOWSTR();
}

// The session's callsign as the user list knows it.
std::string_view session_call() {
    return CN == 0 ? CONSOLECALL.view() : CONCALL[CN].view();
}

// Every record that has logged in and carries a plausible callsign (or is
// the console's "Sysop"), newest login first; among equal stamps the record
// read later comes first.
std::vector<USERF> recent_logins() {
    std::vector<USERF> list;
    if (FIRSTUSER.empty()) return list;
    std::FILE* f = open_users("rb");
    if (f == nullptr) return list;
    const std::int32_t highest = FIRSTUSER.front().NUM;
    seek_record(f, 0);
    for (std::int32_t n = 0; n <= highest; ++n) {
        USERF rec = read_record(f);
        if (rec.ULAST == STARTDATE) continue;
        if (!CHECKCALLSIGN(rec.UCALL) && rec.UCALL != "Sysop") continue;
        list.push_back(rec);
    }
    close_users(f);
    std::reverse(list.begin(), list.end());
    std::stable_sort(list.begin(), list.end(), [](const USERF& a, const USERF& b) {
        return STAMPCOMPARE(a.ULAST, b.ULAST) > 0;
    });
    return list;
}

// One list line: the callsign padded to 6, the port and the last login as
// YYMMDD/HHMM.
std::string list_line(const USERF& rec) {
    const std::string last = rec.ULAST.str();
    std::string line = (rec.UCALL + "  ").substr(0, 6);
    line += "  [" + std::to_string(rec.UPORT) + "] ";
    line += last.substr(0, 6) + "/" + last.substr(std::min<std::size_t>(6, last.size()));
    return line;
}

void send_list(std::string_view filter) {
    char f = filter.empty() ? ' ' : UPPERCASE(filter.substr(0, 1))[0];
    if (f < '1' || f > '3') f = 'L';
    const std::vector<USERF> list = recent_logins();
    SENDLINE(BBS_CALL + "/BBS Connected Calls");
    int lines = 0;
    for (const USERF& rec : list) {
        if (lines == LISTLINES) break;
        if (f != 'L' && rec.UPORT != f - '0') continue;
        SENDLINE(list_line(rec));
        ++lines;
    }
    SENDLINE("");
}

}  // namespace

std::string USERDATPATH() {
    return PATH_DAT + std::string_view("USER.DAT");
}

void CREATEUSERS() {
    const std::string path = USERDATPATH();
    TEXTBANKNUMBER = 0;
    SHOWBANK(0);
    WRITELN(path + TEXT(T::USERS_NOT_FOUND));
    USERF sysop;
    sysop.UCALL = "Sysop";
    sysop.UHOMEBBS = BBS_CALL.view().substr(0, 6);
    sysop.UNAME = BBSNAME.view().substr(0, 16);
    sysop.UPORT = 0;
    sysop.UFIRST = login_stamp();
    sysop.ULAST = STARTDATE;
    sysop.UBOARD = 'B';
    sysop.UEX = NOMALMODE;
    std::FILE* f = platform::open_file(path, "wb");
    if (f == nullptr || !write_record(f, sysop) || std::fclose(f) != 0)
        platform::fatal_file_error("creating", path, errno);
    WRITELN("\a" + TEXT(T::USERS_CREATED));
}

void LOADUSERS() {
    FIRSTUSER.clear();
    std::FILE* f = open_users("rb");
    if (f == nullptr) {
        CREATEUSERS();
        CONSOLEFLUSH();
        std::exit(0);
    }
    const std::int32_t count = records_in(f);
    const long size = std::ftell(f);
    seek_record(f, 0);
    // A damaged record is left where it is and known to no lookup.
    std::int64_t bad = 0, firstbad = 0;
    for (std::int32_t n = 0; n < count; ++n) {
        Bytes b;
        read_bytes(f, b);
        if (USERFVALID(b)) {
            FIRSTUSER.push_front({n, READUSERF(b).UCALL});
        } else if (bad++ == 0) {
            firstbad = std::int64_t{n} * USERF_SIZE;
        }
    }
    close_users(f);
    DAMAGEREPORT(USERDATPATH(), bad, firstbad, size - std::int64_t{count} * USERF_SIZE);
}

std::int32_t FINDUSER(std::string_view call) {
    for (const PO& node : FIRSTUSER)
        if (node.CALL.view() == call) return node.NUM;
    return -1;
}

bool USERRECORD(USERF& rec, std::int32_t& number, int mode) {
    std::FILE* f = open_users(mode == USERREAD ? "rb" : "r+b");
    if (f == nullptr) return true;
    const bool added = mode == USERWRITE && number == -1;
    if (added) {
        number = records_in(f);
        rec = USERF{};
        // Under the name it is looked up by, or the console would append a
        // new record at every login while "Sysop" is missing.
        rec.UCALL = session_call();
        rec.UPORT = CN;
        rec.UFIRST = login_stamp();
    }
    bool written = true;
    if (number >= 0) {
        seek_record(f, number);
        if (mode == USERREAD)
            rec = read_record(f);
        else
            written = write_record(f, rec);
    }
    int err = errno;
    if (std::fclose(f) != 0 && written) {
        err = errno;
        WRITEFAULT(USERDATPATH(), err);
        written = false;
    }
    if (added && written) FIRSTUSER.push_front({number, rec.UCALL});
    if (added && !written) {
        // No part of the new record stays behind at the end of the file.
        platform::shorten_file(USERDATPATH(), std::int64_t{number} * USERF_SIZE);
        number = -1;
    }
    errno = err;
    return written;
}

void USEROP(std::string& text, int mode) {
    USERF rec;
    std::int32_t number = FINDUSER(session_call());
    USERRECORD(rec, number, number == -1 ? USERWRITE : USERREAD);
    // A change the disk did not take is answered; a login is not.
    const auto save = [&] {
        if (!USERRECORD(rec, number, USERWRITE)) SENDLINE(NOTSAVED(errno));
    };
    switch (mode) {
        case USERLIST:
            send_list(text);
            break;
        case USERHOMEBBS:
            rec.UHOMEBBS = text;
            save();
            break;
        case USERQTH:
            rec.UQTH = text;
            save();
            break;
        case USERNAME:
            rec.UNAME = text;
            save();
            break;
        case USERZIP:
            rec.UZIP = text;
            save();
            break;
        case USERLOGIN:
            COMMODE[CN] = rec.UEX;
            CURRENTBOARD[CN] = rec.UBOARD;
            text = rec.ULAST.str();
            rec.ULAST = login_stamp();
            rec.UPORT = CN;
            USERRECORD(rec, number, USERWRITE);  // a failure has been told on the console
            break;
        case USERBOARD:
            text = UPPERCASE(text);
            if (text.size() >= 2 && text[0] == ' ' && text[1] >= 'A' && text[1] <= 'Z') {
                rec.UBOARD = text[1];
                if (USERRECORD(rec, number, USERWRITE))
                    SENDLINE(TEXT(T::USERS_BOARD_SET));
                else
                    SENDLINE(NOTSAVED(errno));
            } else if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') {
                CURRENTBOARD[CN] = text[0];
            } else {
                SENDLINE(WHAT);
            }
            break;
        case USERTOGGLE:
            rec.UEX = !rec.UEX;
            COMMODE[CN] = !COMMODE[CN];
            save();
            break;
        default:
            break;
    }
}

}  // namespace sola
