// What an installation's SOLA.DIR holds, read straight from its 280-byte
// records (length byte and text for each string field), for tests that
// check what a running server stored.
#pragma once

#include <string>
#include <vector>

#include "support/process.h"

namespace sola::e2e {

// A string field of a raw record: the length byte at off, then the text.
std::string dir_field(const std::string& record, std::size_t off);

struct StoredMessage {
    std::string number, bid, to, tobbs, from, subject, size, fwdpath;
    char board = 0;
    bool killed = false;
    std::string filepath;  // as stored, the DOS way (msg/MSG3\123)
};

// The records in use, in file order.
std::vector<StoredMessage> stored_messages(const TempDir& dir);
// The live messages (in use, not killed) with this bulletin identifier.
std::vector<StoredMessage> live_with_bid(const TempDir& dir, const std::string& bid);
// The message file of number: msg/MSGd/number.
std::string message_file(const TempDir& dir, const std::string& number);
// Today on the tests' clock as stored stamps have it (YYMMDD): an identifier
// seeded with it outlives a daily expiry that a test's fast clock may reach.
std::string today_stamp();

}  // namespace sola::e2e
