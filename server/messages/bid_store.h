// The store of bulletin identifiers already seen, FWD.BID: the duplicate
// test of a single posting, the duplicate screen of a batch of proposals,
// and the filing of a new identifier.
#pragma once

#include <string>
#include <string_view>

#include "common/dir_record.h"
#include "common/soladef.h"

namespace sola {

// Entry i is set while task i reads FWD.BID across yields; entry 0 also
// during the daily purge. BIDAPPEND waits until all are clear.
inline PerPort<bool> ISLOCKBIDFILE{};

// number + "_" + BBS_CALL, cut to 12.
BIDSTR BIDDEFAULT(std::string_view number);
// The identifier a message travels with: its own, or the default one of its
// number when it has none (filed before an empty " $" was refused).
BIDSTR BIDOFRECORD(const DIRFILE& record);
// The identifier after " $" in a send line, trailing blanks removed, 12
// characters at most; empty without one.
std::string_view LINEBID(std::string_view line);
// bid has the form of this BBS's own default identifiers: digits, "_" and
// BBS_CALL (cut to 12 together), which only this BBS may hand out.
bool OWNDEFAULTBID(std::string_view bid);
// For a posting's send line: bid becomes the identifier after " $", or
// without one the default one (or, when FWD.BID already holds that, the
// number with letters added); false when FWD.BID holds the one after " $".
bool BIDCHECK(std::string_view line, BIDSTR& bid, std::string_view number);
// Files an identifier with today's date. False, with errno set, FWD.BID as
// it was and the console told, when the write failed.
bool BIDAPPEND(const BIDSTR& bid);
// Ends what port has in flight (BIDSTR5): a posting or a received batch that
// is over no longer makes the other ports defer its bulletins.
void RELEASEBIDS(int port);
// The duplicate screen of a batch on port: "+" letters of answer become "="
// (arriving elsewhere, or later in the batch) or "-" (already stored).
std::string BIDDUPS(int port, std::string answer);

// The identifier of an FWD.BID line: up to 12 characters from column 8.
std::string_view BIDOFLINE(std::string_view line);

}  // namespace sola
