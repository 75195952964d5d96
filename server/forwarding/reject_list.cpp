// Each line of the list file is one entry; only its first 8 characters
// count, upper-cased: column 1 the kind, column 2 a separator, columns 3 to
// 8 the value. An S entry is a size limit in both files: sola.rej refuses
// what is larger, sola.nec takes only what is not.
#include "server/forwarding/reject_list.h"

#include <string>
#include <string_view>

#include "common/case.h"
#include "common/numbers.h"
#include "platform/files.h"
#include "platform/text_lines.h"
#include "server/messages/message_number.h"

namespace sola {

namespace {

std::string datpath(std::string_view name) {
    return PATH_DAT + name;
}

bool matches(const REJ& e, const DIRFILE& p) {
    switch (e.SW) {
        case 'B':
            return e.BSTR == p.TOBBS.view();
        case 'T':
            return e.BSTR == p.TOCALL.view();
        case 'F':
            return e.BSTR == p.FROMCALL.view();
        case 'S': {
            std::int32_t limit = 0, size = 0;
            // A limit that is not a number limits nothing.
            if (!parse_decimal(e.BSTR, limit)) return false;
            parse_decimal(SETNUMBER(p.SIZE), size);
            return REJECTMODE == 1 ? size > limit : size <= limit;
        }
        default:
            return false;
    }
}

}  // namespace

void LOADREJECT() {
    REJECTMODE = 0;
    REJECTDATA.clear();
    if (platform::file_exists(datpath("sola.rej"))) REJECTMODE = 1;
    if (platform::file_exists(datpath("sola.nec"))) REJECTMODE = 2;
    if (REJECTMODE == 0) return;
    platform::TextLines in(datpath(REJECTMODE == 1 ? "sola.rej" : "sola.nec"));
    std::string line;
    bool any = false;
    while (in.next(line)) {
        REJECTDATA.push_back(REJECTOFLINE(line));
        any = true;
    }
    if (!any) REJECTDATA.push_back(REJ{});  // an empty file: one entry that matches nothing
}

REJ REJECTOFLINE(std::string_view line) {
    const std::string head = UPPERCASE(line.substr(0, 8));
    REJ e;
    if (!head.empty()) e.SW = head[0];
    if (head.size() > 2) e.BSTR = std::string_view(head).substr(2);
    return e;
}

bool REJECTCHECK(const DIRFILE& proposal) {
    if (REJECTMODE == 0) return true;
    bool m = false;
    for (const REJ& e : REJECTDATA)
        if ((m = matches(e, proposal))) break;
    return REJECTMODE == 1 ? !m : m;
}

}  // namespace sola
