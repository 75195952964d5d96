// The routing line as this BBS writes it, columns from 1:
//
//    1-2  "R:"
//    3-8  UTC date of the arrival here, YYMMDD
//      9  "/"
//  10-13  UTC time of the arrival, HHMM
//     14  "Z"
//     15  blank
//  16-17  "@:"
//    18-  BBS_CALL, ".", then QTH with its placeholders filled in
//
// Partners read the fixed columns 3 to 14 and the "@:" before the call,
// so nothing may move them.
#include "server/forwarding/routing_line.h"

#include <cstdio>

#include "server/core/config.h"
#include "server/messages/bid_store.h"
#include "server/messages/routing_line_reader.h"

namespace sola {
namespace {

// The first occurrence only: a second "%R" stays as the sysop wrote it.
void fill(std::string& q, std::string_view mark, std::string_view with) {
    const std::size_t at = q.find(mark);
    if (at != std::string::npos) q.replace(at, mark.size(), with);
}

}  // namespace

namespace {

// A date or time that is not all digits is given back as it is rather
// than guessed at.
void toutc(std::string& date, std::string& time) {
    SHIFTSTAMP(date, time, -UTCOFFSETATLOCAL(date, time));
}

}  // namespace

DATESTR UTCDATE(std::string_view date, std::string_view time) {
    std::string d(date), t(time);
    toutc(d, t);
    return d;
}

TIMESTR UTCTIME(std::string_view date, std::string_view time) {
    std::string d(date), t(time);
    toutc(d, t);
    return t;
}

std::string MAKERLINE(const DIRFILE& record) {
    std::string line = "R:" + UTCDATE(record.RDATE, record.RTIME).str() + "/" +
                       UTCTIME(record.RDATE, record.RTIME).str() + "Z @:" + BBS_CALL.str() + ".";
    std::string q = QTH;
    fill(q, "%R", "SOLA");
    fill(q, "%V", VERSION);
    fill(q, "%N", "#:" + record.MAILNUMBER);
    fill(q, "%Z", "Z:" + ZIP);
    fill(q, "%B", "$:" + BIDOFRECORD(record));
    line += q;
    if (line.size() > 255) line.resize(255);
    return line;
}

}  // namespace sola
