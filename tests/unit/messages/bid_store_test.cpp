// The duplicate tests against FWD.BID and the other ports' batches, and the
// line a filed identifier becomes.
#include "server/messages/bid_store.h"

#include <gtest/gtest.h>

#include "common/dates.h"
#include "messages/installation.h"

namespace sola {
namespace {

class BidStore : public testing::Installation {
  protected:
    void SetUp() override {
        Installation::SetUp();
        put("FWD.BID", "261101 OLD1_QZ1BBS\r\n261102 12_QB1SOL\r\n");
    }
};

TEST_F(BidStore, CheckOfASendLine) {
    const struct {
        const char* line;
        bool fresh;
        const char* bid;
    } cases[] = {
        {"SB ALL @ JPN < QA1ABC $OLD1_QZ1BBS", false, "OLD1_QZ1BBS"},
        {"SB ALL @ JPN < QA1ABC $OLD1_QZ1BBS   ", false, "OLD1_QZ1BBS"},
        {"SB ALL @ JPN < QA1ABC $NEW7_QZ1BBS", true, "NEW7_QZ1BBS"},
        {"SB ALL @ JPN < QA1ABC $OLD1_QZ1BBS_LONGER", true, "OLD1_QZ1BBS_"},
        {"SB ALL", true, "12345_QB1SOL"},  // no " $": the default
        // An empty identifier is no identifier: the default, or every such
        // posting after the first would be a duplicate of an empty line.
        {"SB ALL $", true, "12345_QB1SOL"},
        {"SB ALL $    ", true, "12345_QB1SOL"},
    };
    for (const auto& c : cases) {
        BIDSTR bid;
        EXPECT_EQ(BIDCHECK(c.line, bid, "12345"), c.fresh) << c.line;
        EXPECT_EQ(bid, c.bid) << c.line;
        EXPECT_FALSE(ISLOCKBIDFILE[CN]);
    }
}

// A base renumbered or restored hands out numbers whose default
// identifiers are filed already: the number then takes letters.
TEST_F(BidStore, ADefaultAlreadyFiledGivesWayToAnother) {
    put("FWD.BID",
        "261101 12_QB1SOL\r\n261101 12A_QB1SOL\r\n261101 120_QB1SOL\r\n"
        "261101 12345_QB1SOL\r\n");
    const struct {
        const char* number;
        const char* bid;
    } cases[] = {
        {"12", "12B_QB1SOL"},
        {"120", "120A_QB1SOL"},
        {"1", "1_QB1SOL"},
        {"12345", "12345A_QB1SO"},  // cut to 12, still no default form
    };
    for (const auto& c : cases) {
        BIDSTR bid;
        EXPECT_TRUE(BIDCHECK("SB ALL", bid, c.number)) << c.number;
        EXPECT_EQ(bid, c.bid) << c.number;
        // Only the default itself has the default form.
        EXPECT_EQ(OWNDEFAULTBID(bid.view()), bid == BIDDEFAULT(c.number)) << c.number;
    }
}

TEST(OwnDefaultBid, OnlyDigitsUnderscoreAndThisBbsCall) {
    BBS_CALL = "QB1SOL";
    const struct {
        const char* bid;
        bool own;
    } cases[] = {
        {"5_QB1SOL", true},   {"5_qb1sol", true},   {"12345_QB1SOL", true},
        {"0_QB1SOL", true},   {"5_QB1SO", false},  // cut only where the number leaves no room
        {"5A_QB1SOL", false}, {"_QB1SOL", false},   {"5_QB2SOL", false},
        {"5_QB1SOLX", false}, {"X5_QB1SOL", false}, {"5", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(OWNDEFAULTBID(c.bid), c.own) << c.bid;
}

TEST_F(BidStore, AppendFilesTodaysLine) {
    BIDAPPEND("77_QB1SOL");
    EXPECT_EQ(get("FWD.BID"),
              "261101 OLD1_QZ1BBS\r\n261102 12_QB1SOL\r\n" + TODAYSTR() + " 77_QB1SOL\r\n");
    std::filesystem::remove(path("FWD.BID"));
    BIDAPPEND("78_QB1SOL");
    EXPECT_EQ(get("FWD.BID"), TODAYSTR() + " 78_QB1SOL\r\n");
}

TEST_F(BidStore, AppendStartsALineOfItsOwn) {
    const struct {
        const char* before;
        const char* between;
    } cases[] = {
        {"261101 OLD1_QZ1BBS", "\r\n"},  // last line without its end
        {"261101 OLD1_QZ1BBS\n", ""},    // edited on Linux
        {"261101 OLD1_QZ1BBS\r", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        put("FWD.BID", c.before);
        BIDAPPEND("79_QB1SOL");
        EXPECT_EQ(get("FWD.BID"), std::string(c.before) + c.between + TODAYSTR() + " 79_QB1SOL\r\n")
            << c.before;
        BIDSTR bid;
        EXPECT_FALSE(BIDCHECK("SB ALL $79_QB1SOL", bid, "5")) << c.before;
    }
    put("FWD.BID", "");
    BIDAPPEND("");
    EXPECT_EQ(get("FWD.BID"), "");
}

TEST_F(BidStore, DuplicateScreenOfABatch) {
    const struct {
        const char* name;
        std::vector<const char*> mine;
        std::vector<const char*> other;  // port 2's batch
        const char* answer;
        const char* result;
    } cases[] = {
        {"three identical", {"X1", "X1", "X1"}, {"_"}, "+++", "==+"},
        {"three identical, stored",
         {"OLD1_QZ1BBS", "OLD1_QZ1BBS", "OLD1_QZ1BBS"},
         {"_"},
         "+++",
         "==-"},
        {"one on another port", {"A1", "B1", "C1"}, {"Q", "B1"}, "+++", "+=+"},
        {"stored one refused", {"A1", "12_QB1SOL"}, {"_"}, "++", "+-"},
        {"letters not + untouched", {"OLD1_QZ1BBS", "B1"}, {"_"}, "-+", "-+"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& port : BIDSTR5) port.fill("_");  // idle ports hold handled marks
        std::size_t k = 0;
        for (const char* b : c.mine) BIDSTR5[1][k++] = b;
        k = 0;
        for (const char* b : c.other) BIDSTR5[2][k++] = b;
        EXPECT_EQ(BIDDUPS(1, c.answer), c.result);
        EXPECT_FALSE(ISLOCKBIDFILE[CN]);
    }
}

TEST_F(BidStore, ProposalWithoutIdentifier) {
    for (auto& port : BIDSTR5) port.fill("_");
    BIDSTR5[1] = {"", "A1", "_", "_", "_"};
    BIDSTR5[3] = {"Z9", "", "", "", ""};  // an idle port's empty entries
    EXPECT_EQ(BIDDUPS(1, "++"), "=+");
    BIDSTR5[3].fill("_");
    BIDSTR5[1] = {"", "A1", "_", "_", "_"};
    EXPECT_EQ(BIDDUPS(1, "++"), "-+");  // still "+" when the store is read
}

}  // namespace
}  // namespace sola
