// FWD.NUM is a bare run of 13-byte LAST records (common/fwdnum_record.h
// has the layout). The registration tool writes NUM right-aligned with
// blanks, the server writes it bare; readers drop the blanks.
#include "server/forwarding/fwd_num.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "common/callsign.h"
#include "common/fwdnum_record.h"
#include "common/numbers.h"
#include "common/texts.h"
#include "platform/files.h"
#include "server/core/file_faults.h"
#include "server/messages/unfiled_numbers.h"
#include "server/tnc/line_protocol.h"

namespace sola {
namespace {

std::string fwdnum_path() {
    return PATH_DAT + FWD_NUM;
}

// The record at index, or false when the file or the record is missing.
bool read_record(std::int32_t index, LAST& rec) {
    std::FILE* f = platform::open_file(fwdnum_path(), "rb");
    if (!f) return false;
    std::uint8_t buf[LAST_SIZE];
    const bool ok = std::fseek(f, static_cast<long>(index) * LAST_SIZE, SEEK_SET) == 0 &&
                    std::fread(buf, 1, LAST_SIZE, f) == LAST_SIZE;
    std::fclose(f);
    if (ok) rec = READLAST(buf);
    return ok;
}

}  // namespace

void CHECKFWDNUM() {
    std::FILE* f = platform::open_file(fwdnum_path(), "rb");
    if (!f) return;
    std::uint8_t buf[LAST_SIZE];
    std::int64_t records = 0, bad = 0, firstbad = 0;
    for (; std::fread(buf, 1, LAST_SIZE, f) == LAST_SIZE; ++records)
        if (!LASTVALID(buf) && bad++ == 0) firstbad = records * std::int64_t{LAST_SIZE};
    const long size = std::ftell(f);
    std::fclose(f);
    DAMAGEREPORT(fwdnum_path(), bad, firstbad, size - records * std::int64_t{LAST_SIZE});
}

std::int32_t FWDNUMINDEX(std::string_view call) {
    std::FILE* f = platform::open_file(fwdnum_path(), "rb");
    if (!f) return -1;
    std::uint8_t buf[LAST_SIZE];
    std::int32_t index = 0, found = -1;
    while (std::fread(buf, 1, LAST_SIZE, f) == LAST_SIZE) {
        if (READLAST(buf).CALL == call) {
            found = index;
            break;
        }
        ++index;
    }
    std::fclose(f);
    return found;
}

NUMSTR GETFWDNUM(const FWDPARTNER& partner) {
    const std::int32_t i = FWDNUMINDEX(MAKEUPCALLSIGN(partner.PARTNERCALL));
    LAST rec;
    if (i < 0 || !read_record(i, rec)) return "0";
    std::string_view num = rec.NUM;
    while (!num.empty() && num.front() == ' ') num.remove_prefix(1);
    return num;
}

bool PUTFWDNUM(const FWDPARTNER& partner, std::string_view num) {
    // A station served without the partner's private mail must not move the
    // search past that mail: the partner itself would never be offered it.
    if (!partner.TAKESPRIVATE) return true;
    LAST rec;
    rec.CALL = MAKEUPCALLSIGN(partner.PARTNERCALL);
    rec.NUM = num;
    std::uint8_t buf[LAST_SIZE];
    WRITELAST(rec, buf);

    const std::string path = fwdnum_path();
    const std::int32_t i = FWDNUMINDEX(rec.CALL);
    std::FILE* f = platform::open_file(path, "r+b");
    if (!f && i < 0) f = platform::open_file(path, "w+b");
    if (!f) {
        WRITEFAULT(path, errno);
        return false;
    }
    long at = static_cast<long>(i) * static_cast<long>(LAST_SIZE);
    if (i < 0) {
        // A new record goes after the last whole one, so a torn tail left
        // by an old crash cannot shift the records that follow.
        std::fseek(f, 0, SEEK_END);
        at = std::ftell(f) / static_cast<long>(LAST_SIZE) * static_cast<long>(LAST_SIZE);
    }
    int err = 0;
    if (std::fseek(f, at, SEEK_SET) != 0 || std::fwrite(buf, 1, LAST_SIZE, f) != LAST_SIZE ||
        std::fflush(f) != 0)
        err = errno;
    if (std::fclose(f) != 0 && err == 0) err = errno;
    if (err != 0) WRITEFAULT(path, err);
    errno = err;
    return err == 0;
}

bool MOVEFWDNUM(const FWDPARTNER& partner, std::string_view num) {
    const std::int32_t unfiled = LOWESTUNFILED();
    std::int32_t n = 0;
    if (unfiled > 0 && parse_decimal(num, n) && n >= unfiled)
        return PUTFWDNUM(partner, std::to_string(unfiled - 1));
    return PUTFWDNUM(partner, num);
}

void FWDNUMCMD(std::string_view text) {
    const std::string_view rest = text.empty() ? text : text.substr(1);
    FWDPARTNER pseudo;
    pseudo.PARTNERCALL = MAKEUPCALLSIGN(rest.substr(0, 6));
    const std::size_t blank = rest.find(' ');
    const std::string_view after =
        blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    // A set form is a callsign, a blank and a number; anything typed after
    // the blank is meant as that number, so "12A" is refused rather than
    // taken as a request to show. Six digits would not fit the record.
    const bool set_form =
        !after.empty() || (!rest.empty() && rest.back() >= '0' && rest.back() <= '9');
    if (!set_form) {
        SENDLINE(pseudo.PARTNERCALL + TEXT(T::FWDNUM_SHOW) + GETFWDNUM(pseudo) +
                 TEXT(T::FWDNUM_SHOW_AFTER));
        return;
    }
    const std::string_view num = blank == std::string_view::npos ? rest : after;
    if (!ALLDIGITS(num) || num.size() > NUMSTR::capacity) {
        SENDLINE(SYNTAXERROR);
        return;
    }
    if (!PUTFWDNUM(pseudo, num)) {
        SENDLINE(NOTSAVED(errno));
        return;
    }
    SENDLINE(pseudo.PARTNERCALL + TEXT(T::FWDNUM_SET) + std::string(num) +
             TEXT(T::FWDNUM_SET_AFTER));
}

}  // namespace sola
