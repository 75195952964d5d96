// The searches for messages waiting for a partner, on a small directory:
// where each starts from FWD.NUM, what it finds, and where it leaves the
// partner's number for the next search.
#include "server/forwarding/fwd_search.h"

#include <gtest/gtest.h>

#include <string>

#include "messages/installation.h"
#include "server/forwarding/fwd_num.h"
#include "server/messages/message_index.h"

namespace sola {
namespace {

using testing::rawrecord;

class FwdSearch : public testing::Installation {
  protected:
    void SetUp() override {
        Installation::SetUp();
        partner_.PARTNERCALL = "QB2XYZ";
        partner_.ATLIST = "@BULL@MAIL";
    }
    // Numbers 2, 5 and 8 are bulletins marked for forwarding, 6 private
    // mail marked too, 3 a killed one, 4 one not marked.
    void directory(bool with_private) {
        auto fwd = [](testing::RawRecord r) {
            std::string rec = rawrecord(r);
            rec[201] = 1;  // FWDFLAG
            return rec;
        };
        std::string dir = fwd({.number = "2"}) + fwd({.number = "3", .kill = true}) +
                          rawrecord({.number = "4"}) + fwd({.number = "5"}) + fwd({.number = "8"});
        if (with_private) dir += fwd({.number = "6", .board = 'P', .to = "QA3MEE"});
        put("SOLA.DIR", dir);
        LOADINDEX();
    }
    void start_at(const char* n) { PUTFWDNUM(partner_, n); }

    FWDPARTNER partner_;
};

TEST_F(FwdSearch, ScanFindsTheLowestFromTheStart) {
    directory(false);
    const struct {
        const char* start;
        const char* first;
        const char* after;
        bool result;
    } cases[] = {
        {"0", "2", "1", true},
        {"3", "5", "4", true},
        {"5", "5", "4", true},
        {"9", "8", "7", false},  // nothing waits: just below the highest
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        start_at(c.start);
        NUMSTR first, second;
        EXPECT_EQ(FWDSCAN(partner_, first, second), c.result);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.first);
        EXPECT_EQ(GETFWDNUM(partner_), c.after);
    }
}

TEST_F(FwdSearch, ScanCallsAtFwdPartnersAnywayButNotInAShutdown) {
    directory(false);
    partner_.ATLIST = "@FWD@QB7NON";
    NUMSTR first, second;
    EXPECT_TRUE(FWDSCAN(partner_, first, second));
    SHUTDOWNFLG = true;
    EXPECT_FALSE(FWDSCAN(partner_, first, second));
}

TEST_F(FwdSearch, Next) {
    directory(true);
    const struct {
        const char* start;
        const char* priv;
        const char* bull;
        const char* after;
        bool result;
    } cases[] = {
        {"3", "3", "4", "3", true},   // bulletin 5 waits
        {"6", "5", "6", "6", true},   // private 6 waits
        {"7", "7", "7", "7", true},   // bulletin 8
        {"9", "8", "8", "8", false},  // nothing: the highest number
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        start_at(c.start);
        NUMSTR priv, bull;
        EXPECT_EQ(FWDNEXT(partner_, priv, bull), c.result);
        EXPECT_EQ(priv, c.priv);
        EXPECT_EQ(bull, c.bull);
        EXPECT_EQ(GETFWDNUM(partner_), c.after);
    }
}

}  // namespace
}  // namespace sola
