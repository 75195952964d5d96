// Several real BBSs on one simulated air, for the forwarding scenarios:
// one tncsim with the TNCs of every BBS, each BBS in its installation with
// its own FWD.MB, the users who post on them, the sysop who starts a run,
// and a check that the lines of an exchange came in their order. Network
// serves tests and benchmarks alike; BbsNetwork is the test fixture on it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/bbs_fixture.h"

namespace sola::e2e {

class Network {
  public:
    // tncsim with `ports` TNCs for each call (call + "-1" on), all on a
    // clock `faster` times as fast.
    Network(const std::vector<std::string>& calls, int ports, int faster);
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    // A BBS of the network, prepared (installation made, not started) with
    // this FWD.MB and these more CONFIG.BBS lines.
    BbsFixture& bbs(const std::string& call, const std::string& fwdmb,
                    const std::vector<std::string>& config = {});

    TncSim& sim() { return *sim_; }
    const std::vector<std::unique_ptr<BbsFixture>>& all() const { return bbs_; }

  private:
    int ports_;
    int faster_;
    // Declared first, so that the servers end before their TNCs go.
    std::unique_ptr<TncSim> sim_;
    std::vector<std::unique_ptr<BbsFixture>> bbs_;
};

class BbsNetwork : public ::testing::Test {
  protected:
    static constexpr int FASTER = 10;

    void SetUp() override;
    BbsFixture& bbs(const std::string& call, const std::string& fwdmb) {
        return net_->bbs(call, fwdmb);
    }

    std::unique_ptr<Network> net_;
    TncSim* sim_ = nullptr;
};

// The BBSs that BbsNetwork puts on the air, each with one TNC: call + "-1".
inline const std::vector<std::string> NETWORK_BBS = {"QA1BBS", "QB1BBS", "QC1BBS"};

// A message posted by user on port 1 of bbs with a one-line text; its number.
std::string post_message(BbsFixture& bbs, const std::string& user, const std::string& sline,
                         const std::string& subject, const std::string& text);

// The sysop of each BBS watches port 1 and starts a forwarding run on it
// from the console box; nothing waits for the runs.
void start_forwarding(const std::vector<BbsFixture*>& bbss);
// Starts a run and waits until the console shows its end.
void run_forwarding(BbsFixture& bbs);

// The pieces occur in text in this order.
::testing::AssertionResult in_order(const std::string& text,
                                    const std::vector<std::string>& pieces);

}  // namespace sola::e2e
