// Several real BBSs on one simulated air, for the forwarding scenarios:
// one tncsim with a TNC per BBS, each BBS in its installation with its own
// FWD.MB, the users who post on them, the sysop who starts a run, and a
// check that the lines of an exchange came in their order.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/bbs_fixture.h"

namespace sola::e2e {

class BbsNetwork : public ::testing::Test {
  protected:
    static constexpr int FASTER = 10;

    void SetUp() override;
    // A BBS of the network, prepared (installation made, not started) with
    // this FWD.MB.
    BbsFixture& bbs(const std::string& call, const std::string& fwdmb);

    std::unique_ptr<TncSim> sim_;
    std::vector<std::unique_ptr<BbsFixture>> bbs_;
};

// The BBSs that BbsNetwork puts on the air, each with one TNC: call + "-1".
inline const std::vector<std::string> NETWORK_BBS = {"QA1BBS", "QB1BBS", "QC1BBS"};

// A message posted by user on port 1 of bbs with a one-line text; its number.
std::string post_message(BbsFixture& bbs, const std::string& user, const std::string& sline,
                         const std::string& subject, const std::string& text);

// The sysop watches port 1, starts a forwarding run on it from the
// console box, and waits for the port to say it has ended.
void run_forwarding(BbsFixture& bbs);

// The pieces occur in text in this order.
::testing::AssertionResult in_order(const std::string& text,
                                    const std::vector<std::string>& pieces);

}  // namespace sola::e2e
