// The subject is cut at 30 bytes, or 29 when byte 30 would be the first
// half of a two-byte character, so that no half character ends the line.
#include "server/messages/list_line.h"

#include <cstdio>

#include "common/soladef.h"
#include "server/messages/message_sender.h"
#include "server/tnc/line_protocol.h"

namespace sola {
namespace {

constexpr int HEADINGEVERY = 20;
constexpr std::size_t SUBJECTMAX = 30;

// A callsign column: digits and capitals as they are, anything else blank.
void callcolumn(std::string& line, std::size_t column, std::string_view call) {
    for (std::size_t i = 0; i < 6 && i < call.size(); ++i) {
        const char c = call[i];
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) line[column - 1 + i] = c;
    }
}

void text(std::string& line, std::size_t column, std::string_view s, std::size_t width) {
    for (std::size_t i = 0; i < width && i < s.size(); ++i) line[column - 1 + i] = s[i];
}

char forwardstate(const DIRFILE& r) {
    const std::string_view path = r.FWDPATH.view();
    if (r.TOBBS == BBS_CALL.view() ||
        (!r.TOBBS.empty() && path.find(r.TOBBS.view()) != std::string_view::npos) || r.SMARK1 != 0)
        return 'H';
    if (path.find('f') != std::string_view::npos) return 'F';
    if (r.FWDFLAG) return '$';
    return ' ';
}

// Byte 30 counts as the first half of a character only where a character
// starts: the second byte of one may be a lead-byte value too.
std::string_view subjectpart(std::string_view s) {
    if (s.size() <= SUBJECTMAX) return s;
    std::size_t i = 0;
    while (i < SUBJECTMAX - 1) i += ISLEADBYTE(static_cast<unsigned char>(s[i])) ? 2 : 1;
    const bool starts = i == SUBJECTMAX - 1 && ISLEADBYTE(static_cast<unsigned char>(s[i]));
    return s.substr(0, starts ? SUBJECTMAX - 1 : SUBJECTMAX);
}

}  // namespace

std::string LISTTEXT(const DIRFILE& r) {
    std::string line(48, ' ');
    char num[16];
    std::snprintf(num, sizeof num, "%5.5s", r.MAILNUMBER.str().c_str());
    text(line, 1, num, 5);
    line[6] = r.SETBOARD;
    line[7] = forwardstate(r);
    line[8] = r.KILLFLAG ? 'K' : r.READFLAG ? 'Y' : ' ';
    text(line, 11, r.SIZE.view(), 5);
    callcolumn(line, 17, r.TOCALL.view());
    callcolumn(line, 24, r.FROMCALL.view());
    if (r.TOBBS != BBS_CALL.view()) callcolumn(line, 31, r.TOBBS.view());
    text(line, 39, r.RDATE.view().substr(std::min<std::size_t>(2, r.RDATE.size()), 4), 4);
    line[42] = '/';
    text(line, 44, r.RTIME.view(), 4);
    return line + std::string(subjectpart(r.SUBJECT.view()));
}

std::string LISTLINE(const DIRFILE& record, int& count, bool& go) {
    MOREPAUSE(count, go);
    if (!go) return {};
    if (count % HEADINGEVERY == 0) SENDLINE(LISTHEADING);
    ++count;
    return LISTTEXT(record);
}

}  // namespace sola
