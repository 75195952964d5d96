// The sysop's side of the sysop challenge: the secrets file as the sysop
// keeps it, and a sysop on the air who answers the places the BBS names.
#pragma once

#include <string>
#include <string_view>

#include "support/process.h"
#include "support/tncsim_client.h"

namespace sola::e2e {

// dat/SYSOP.KEY's lines, written with the given mode (0600: the owner only).
void write_sysop_keys(const TempDir& dir, std::string_view lines, unsigned mode = 0600);

// Sends SYSOP, reads the places from the BBS's question ("QA9BBS> 3 7 1 ...")
// and answers the characters of secret found there; the BBS's reply up to
// the next prompt. sent: the answer line as sent, when wanted.
std::string answer_challenge(Caller& c, std::string_view secret, std::string* sent = nullptr);

}  // namespace sola::e2e
