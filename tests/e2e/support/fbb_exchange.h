// The messages of the exchanges with the real FBB and what both sides must
// hold afterwards: every message once, with its text, addressee, sender,
// identifier and subject as FBB keeps them, and marked as sent where it
// came from. Shared by the tests that reach FBB through tncsim's gateways
// and through tncnet.
#pragma once

#include <string>
#include <vector>

#include "support/fbb_peer.h"
#include "support/process.h"
#include "support/sola_dir.h"

namespace sola::e2e {

// Where both BBSs' clocks start in an exchange with FBB: away from midnight,
// since the checks read this BBS's records of the private mail it sent,
// which the daily expiry deletes.
inline constexpr const char* FBB_EXCHANGE_DATE = "2026-12-20 12:00:00";

struct FbbTestMessage {
    std::string kind;  // "B" or "P"
    std::string to, at, bid;
    std::string subject;  // Shift-JIS
    std::string text;     // Shift-JIS, each line ended by CR
};

// A Shift-JIS text of about `size` bytes in numbered lines after `first`.
std::string numbered_text(const std::string& tag, std::size_t size, const std::string& first = "");
// "SB ALL @ WW $BID" and the like.
std::string send_line(const FbbTestMessage& m);

// The subject FBB keeps: 60 bytes, not ending in half a character.
std::string as_fbb_keeps(const std::string& subject);
// The text FBB keeps: a line that would end (/EX) or cancel (/AB) its text
// goes behind a blank.
std::string as_fbb_keeps_text(const std::string& text);

// The lines of the exchange itself in a transcript: identifiers,
// proposals, answers, and the TNC's and FBB's reports.
std::string protocol_lines(const std::string& transcript);

// This BBS's one record of the identifier, killed or not (a test failure
// when there is not exactly one).
StoredMessage only_record(const TempDir& sola, const std::string& bid);

// Each of `sent`, posted here by `poster`, is at FBB once and whole, and
// marked here as sent to fbb_call; private mail that went is killed here.
void expect_at_fbb_once(const std::vector<FbbMessage>& at_fbb, const TempDir& sola,
                        const std::vector<FbbTestMessage>& sent, const std::string& poster,
                        const std::string& fbb_call);
// Each of `sent`, posted at FBB by its user, is here once and whole.
void expect_here_once(const TempDir& sola, const std::vector<FbbTestMessage>& sent);

}  // namespace sola::e2e
