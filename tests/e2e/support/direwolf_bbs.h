// A BBS on a real software modem for the end-to-end tests and benchmarks:
// the fixture options that put its port 1 behind a TNC-2 bridge, and a
// caller on the modems' air who logs in and posts.
#pragma once

#include <functional>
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

// The BBS QA9BBS behind the bridge on the first of two modems, started;
// callers use the second modem.
struct BridgedBbs {
    // start_tnc: the TNC commands the BBS sends at start.
    BridgedBbs(int faster, const std::string& start_tnc);
    DirewolfAir air;
    TncBridge bridge;
    BbsFixture bbs;
};

// Two BBSs on the modems' air, each behind its own modem and bridge, started:
// QA1BBS on the first modem, which calls QB1BBS on the second in batch mode.
struct BridgedPair {
    // start_tnc: the TNC commands both send at start.
    BridgedPair(int faster, const std::string& start_tnc);
    DirewolfAir air;
    TncBridge bridge_a, bridge_b;
    BbsFixture a, b;
};

// A user on the second modem posts `count` bulletins on QA1BBS, with the
// identifiers A1_QA1BBS on and the subjects "Bulletin 1" on, and logs out;
// false when a step did not come in time.
bool post_bulletins(BridgedPair& net, int count, const std::function<std::string(int)>& text,
                    int timeout_ms);

}  // namespace sola::e2e
