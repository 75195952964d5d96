// The routing lines heading a forwarded message, as partners write them:
// each read into the record in turn, as posting does, and the date and time
// of each moved from UTC and back.
#include <string>

#include "common/soladef.h"
#include "fuzz/fuzz_check.h"
#include "platform/text_lines.h"
#include "server/messages/routing_line_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sola;
    UTCOFFSETSET = true;
    UTCOFFSETMIN = 9 * 60;
    DIRFILE record;
    record.MAILBID = "1234_QA1SOL";
    for (const std::string& line : platform::split_lines(fuzz::text(data, size))) {
        READRLINE(record, line);
        const std::string bbs = RLINEBBS(line);
        fuzz::require(bbs.size() <= 6 && bbs.find_first_of(" .") == std::string::npos,
                      "a routing line's BBS is at most 6 characters, without blank or dot");

        const std::string date(line.substr(std::min<std::size_t>(2, line.size()), 6));
        const std::string time(line.substr(std::min<std::size_t>(9, line.size()), 4));
        for (const int minutes : {9 * 60, -5 * 60, 14 * 60 + 59, -(14 * 60 + 59)}) {
            std::string d = date, t = time;
            if (!SHIFTSTAMP(d, t, minutes)) continue;
            fuzz::require(SHIFTSTAMP(d, t, -minutes) && d == date && t == time,
                          "a stamp moved and moved back is the stamp");
        }
    }
    return 0;
}
