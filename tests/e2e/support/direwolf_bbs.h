// A BBS on a real software modem for the end-to-end tests and benchmarks:
// the fixture options that put its port 1 behind a TNC-2 bridge, and a
// caller on the modems' air who logs in and posts.
#pragma once

#include <string>

#include "support/bbs_fixture.h"
#include "support/direwolf_air.h"

namespace sola::e2e {

// The server's prompt as a caller on the air receives it (CR only).
inline const std::string AIR_PROMPT = " >\r";

// A BBS with the call `call` whose TNC on port 1 is the bridge's call-1.
BbsOptions bridged_bbs(TncBridge& bridge, const std::string& call, int faster);

// The caller, linked and at the prompt, posts with the send line `sline`
// and waits for the prompt after it; the new message's number, or empty.
std::string post_over_air(AgwStation& caller, const std::string& sline, const std::string& subject,
                          const std::string& text, int timeout_ms);

}  // namespace sola::e2e
