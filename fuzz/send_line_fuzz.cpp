// The S line of a posting, as a caller types it: upper-cased, split into
// its parts, and the name of a console upload taken from it.
#include <string>

#include "common/callsign.h"
#include "common/case.h"
#include "fuzz/fuzz_check.h"
#include "server/messages/send_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sola;
    const std::string line = UPPERCASE(fuzz::text(data, size));
    DIRFILE record;
    record.SETBOARD = line.starts_with('P') ? 'P' : 'B';
    const bool upload = SPLITSEND("QA1ABC", line, record);
    const std::string_view to = record.TOCALL.view();
    fuzz::require(to.find(' ') == std::string_view::npos && to.find('@') == std::string_view::npos,
                  "the addressee holds neither a blank nor an @");
    fuzz::require(record.FROMCALL == "QA1ABC" || CHECKCALLSIGN(record.FROMCALL),
                  "the author is a plausible callsign or the caller");
    fuzz::require(record.SETBOARD == 'P' || record.LOCATION.empty(),
                  "only private mail keeps a location");
    const std::string name = UPLOADNAME(line);
    fuzz::require(upload || name.empty(), "an upload name only with an upload");
    fuzz::require(name.empty() || (name.front() != ' ' && name.back() != ' '),
                  "the upload name has no blanks at its ends");
    return 0;
}
