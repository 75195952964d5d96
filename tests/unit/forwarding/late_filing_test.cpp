// A block received on one port is filed only once its last text is in,
// under numbers taken while it came. A search for another partner that
// runs on a second port meanwhile must not move that partner's start
// number past them, or the block's mail is never offered to it.
#include <gtest/gtest.h>

#include <functional>

#include "common/numbers.h"
#include "common/port_channels.h"
#include "forwarding/batch_port.h"
#include "platform/serial/memory_channel.h"
#include "server/core/scheduler.h"
#include "server/forwarding/fbb_receive.h"
#include "server/forwarding/fbb_sessions.h"
#include "server/forwarding/fwd_search.h"

namespace sola {
namespace {

class LateFiling : public testing::BatchPort {
  protected:
    void SetUp() override {
        BatchPort::SetUp();
        onward_.PARTNERCALL = "QC1BBS";
        onward_.ATLIST = "@BULL@MAIL";
        onward_.FBBMODE = true;
        PUTFWDNUM(onward_, "0");
        load();
    }

    // Yields until the condition holds, as a port task waits.
    static void waitfor(const std::function<bool()>& cond) {
        while (!cond()) NEXTTASK();
    }
    static bool filed(const char* n) {
        char board = 0;
        LASTSTR written;
        return LOOKUPINDEX(n, board, written);
    }

    FWDPARTNER onward_;  // the partner the block's mail goes on to
};

TEST_F(LateFiling, ASearchWhileABlockComesInLeavesTheBlockToBeFound) {
    const struct {
        const char* name;
        std::function<void(const FWDPARTNER&)> search;
    } searches[] = {
        {"before calling the partner",
         [](const FWDPARTNER& p) {
             NUMSTR first, second;
             FWDSCAN(p, first, second);
         }},
        {"when the partner asks",
         [](const FWDPARTNER& p) {
             NUMSTR priv, bull;
             FWDNEXT(p, priv, bull);
         }},
    };
    for (const auto& s : searches) {
        SCOPED_TRACE(s.name);
        TearDown();
        SetUp();
        // Private mail for a user at the onward partner, and bulletins; the
        // last text stops after its subject until port 2 has searched.
        port_->tnc().inject(
            "FB P QA1XYZ QC1BBS QC2ABC 1_QA1BBS 10\r"
            "FB B QA1XYZ WW ALL 2_QA1BBS 10\r"
            "FB B QA1XYZ WW ALL 3_QA1BBS 10\r"
            "FB B QA1XYZ WW ALL 4_QA1BBS 10\r"
            "F>\r");
        port_->reply("FS ++++\r",
                     "Private\rText\r\x1a\r"
                     "Two\rText\r\x1a\r"
                     "Three\rText\r\x1a\r"
                     "Four\r");
        bool theyDone = false;
        port_->beside(2, [&] {
            waitfor([] { return MAXIMAMNUMBER >= 4; });  // every number taken, none filed
            s.search(onward_);
            port_->tnc().inject("Text\r\x1a\r");
            waitfor([] { return filed("4"); });
        });
        port_->run([&] { FBBRECEIVE(partner_, theyDone, EMPTYSENT()); });

        for (const char* n : {"1", "2", "3", "4"}) EXPECT_TRUE(filed(n)) << n;
        const NUMSTR start = GETFWDNUM(onward_);
        NUMSTR first, second;
        EXPECT_TRUE(FWDSCAN(onward_, first, second));
        EXPECT_EQ(first, "1") << "the partner's number was " << start.str();
    }
}

// The block, on port 2, is filed while port 1 is in an exchange that had
// searched before and offers a bulletin numbered above it: the marking of
// that bulletin must not move the partner's number past the block.
TEST_F(LateFiling, ABlockFiledDuringAnExchangeIsOfferedNextTime) {
    auto owned = std::make_unique<platform::MemoryChannel>();
    platform::MemoryChannel& port2 = *owned;
    ATTACHCHANNEL(2, std::move(owned));
    KINDOFTNC[2] = 1;
    TNCCONNECTED[2] = true;
    CONN[2] = true;
    CONCALL[2] = "QD1BBS";
    port2.set_dcd(true);
    FWDPARTNER sender;
    sender.PARTNERCALL = "QD1BBS";
    sender.FBBMODE = true;
    // Private mail for a user at port 1's partner, and a bulletin; the
    // second text stops after its subject.
    port2.inject(
        "FB P QD1XYZ QA1BBS QA2ABC 1_QD1BBS 10\r"
        "FB B QD1XYZ WW ALL 2_QD1BBS 10\r"
        "F>\r"
        "Private\rText\r\x1a\r"
        "Two\r");
    port_->on_sent("F>\r", [&] {
        port2.inject("Text\r\x1a\r");
        port_->tnc().inject("FS +\r");
    });
    then_logout();
    port_->beside(2, [&] {
        bool theyDone = false;
        FBBRECEIVE(sender, theyDone, EMPTYSENT());
        port_->tnc().inject("FF\r");  // the partner's turn, once the block is filed
    });
    port_->run([&] {
        waitfor([] { return MAXIMAMNUMBER >= 2; });
        store("3", 'B', "ALL", "WW", "Text\r\n");  // posted on another port meanwhile
        NUMSTR first, second;
        if (FWDSCAN(partner_, first, second)) FBBOUT(partner_, second);
    });

    EXPECT_NE(port_->sent.find("subject 3\r"), std::string::npos) << port_->sent;
    for (const char* n : {"1", "2"}) EXPECT_TRUE(filed(n)) << n;
    const NUMSTR start = GETFWDNUM(partner_);
    NUMSTR first, second;
    EXPECT_TRUE(FWDSCAN(partner_, first, second));
    EXPECT_EQ(first, "1") << "the partner's number was " << start.str();
}

}  // namespace
}  // namespace sola
