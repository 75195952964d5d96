// Who is a sysop: a whole callsign of SYS, and on a radio port only once the
// challenge was answered; and who may say where a message came from.
#include "server/messages/message_access.h"

#include <gtest/gtest.h>

#include "common/soladef.h"

namespace sola {
namespace {

class Access : public ::testing::Test {
  protected:
    void TearDown() override {
        for (int p = 0; p < PORTS; ++p) {
            FORGETSTATION(p);
            CONCALL[p].clear();
            FWDRECV[p] = false;
        }
        SYSOP.clear();
        CN = 0;
    }
    void at(int port, const char* call) {
        CN = static_cast<std::uint8_t>(port);
        CONCALL[CN] = call;
    }
};

TEST_F(Access, SysopsAreWholeCallsignsOfSys) {
    const struct {
        const char* sys;
        const char* caller;
        bool listed;
    } cases[] = {
        {"JA1SYS", "JA1SYS", true},
        {"JA1SYS", "A1SYS", false},  // a part of a listed callsign
        {"JA1SYS", "JA1SY", false},
        {"JA1SYSX", "JA1SYS", false},
        {"JA2ABC JA1SYS", "JA1SYS", true},
        {"JA2ABC\tJA1SYS ", "JA1SYS", true},
        {"ja1sys", "JA1SYS", true},
        {"JA1SYS-3", "JA1SYS", true},  // the SSID is not part of the match
        {"", "JA1SYS", false},
        {"JA1SYS", "", false},
    };
    for (const auto& c : cases) {
        SYSOP = c.sys;
        at(1, c.caller);
        EXPECT_EQ(LISTEDSYSOP(), c.listed) << c.sys << " / " << c.caller;
    }
}

TEST_F(Access, OnTheAirTheRightsNeedTheChallenge) {
    SYSOP = "JA1SYS";
    DIRFILE other;
    other.SETBOARD = 'P';
    other.TOCALL = "JA3ABC";
    other.FROMCALL = "JA4DEF";
    at(1, "JA1SYS");
    EXPECT_FALSE(ISSYSOP());
    EXPECT_FALSE(MAYSEE(other));
    SYSOPPROVEN[1] = true;
    EXPECT_TRUE(ISSYSOP());
    EXPECT_TRUE(MAYSEE(other));
    at(2, "JA1SYS");  // another port's proof is not this one's
    EXPECT_FALSE(ISSYSOP());
    at(0, "JA1SOL");  // the console needs none, nor a callsign in SYS
    EXPECT_TRUE(ISSYSOP());
    at(1, "JA5XYZ");  // nor makes a proof a stranger a sysop
    EXPECT_FALSE(ISSYSOP());
}

TEST_F(Access, OnlyConsolePartnersAndBbssMayRoute) {
    at(1, "JA1ABC");
    EXPECT_FALSE(MAYROUTE());
    PARTNERCALLER[1] = true;
    EXPECT_TRUE(MAYROUTE());
    PARTNERCALLER[1] = false;
    FWDRECV[1] = true;  // taken as a BBS (a partner, or FWDFROM ANY)
    EXPECT_TRUE(MAYROUTE());
    at(0, "Sysop");
    EXPECT_TRUE(MAYROUTE());
}

}  // namespace
}  // namespace sola
