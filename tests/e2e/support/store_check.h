// The promises an installation's message store keeps whatever happened to
// the server that wrote it (killed at any moment, a full disk): for tests
// that check the files after the fact.
#pragma once

#include <string>
#include <vector>

#include "support/process.h"

namespace sola::e2e {

// One line for each broken promise, none when the store is sound: SOLA.DIR
// of whole records; for every live message its file, of the size its
// record gives; no number held by two records in use; SOLA.NUM past every
// live number; FWD.BID of whole lines "YYMMDD identifier".
std::vector<std::string> store_faults(const TempDir& dir);

// The files under msg/MSG0 to MSG9 that no record in use names, temporary
// files among them.
std::vector<std::string> stray_message_files(const TempDir& dir);

}  // namespace sola::e2e
