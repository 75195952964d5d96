// Which caller is a partner, and which is the partner its section dials:
// the connect line's callsign-SSID, and the caller's callsign, SSID and
// port held against it.
#include "server/forwarding/partner_station.h"

#include <gtest/gtest.h>

#include "common/callsign.h"
#include "messages/installation.h"

namespace sola {
namespace {

// The last step that is a connect decides, whether written C, X or CONNECT. With "C QB2XYZ-6" and
// then "BBS", the second is skipped and QB2XYZ-6 stands.
TEST(ConnectCall, TheCallsignTheLastConnectStepDials) {
    const struct {
        const char* name;
        std::vector<const char*> steps;
        const char* call;
    } cases[] = {
        {"one step", {"C QB2XYZ-7"}, "QB2XYZ-7"},
        {"SSID 0 is the bare callsign", {"C QB2XYZ-0"}, "QB2XYZ"},
        {"digipeaters after it", {"C QB2XYZ-2 V QR1DIG"}, "QB2XYZ-2"},
        {"X command", {"X QB2XYZ-3"}, "QB2XYZ-3"},
        {"through a node: the last connect", {"C QN1NOD", "C QB2XYZ-4"}, "QB2XYZ-4"},
        {"a literal connect typed to a node", {"C QN1NOD", "CONNECT QB2XYZ-5"}, "QB2XYZ-5"},
        {"a step that is no connect is passed over", {"C QB2XYZ-6", "BBS"}, "QB2XYZ-6"},
        {"no connect step: the partner line's callsign", {}, "QB2XYZ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FWDPARTNER p;
        p.PARTNERCALL = "QB2XYZ";
        // LASTSTEP has to start at -1: the increment before use puts the first step in slot 0, and
        // a row without steps leaves it at -1.
        for (const char* step : c.steps) p.CONSTEP[static_cast<std::size_t>(++p.LASTSTEP)] = step;
        EXPECT_EQ(CONNECTCALL(p), c.call);
    }
}

class PartnerStation : public testing::Installation {
  protected:
    // QC1AAA comes first so that a lookup has to pass over a foreign section. The hours 25 to 25
    // never open, so recognising a caller cannot depend on the hour window.
    void SetUp() override {
        Installation::SetUp();
        put("FWD.MB",
            "F1 0023 QC1AAA\r\n***EOF\r\n"
            "F2 2525 QB2XYZ\r\nC QB2XYZ-7\r\nR CONNECTED\r\n@BULL\r\n***EOF\r\n");
    }
    // The flag and the port's caller state are globals that outlive the fixture, so they are reset
    // for the next test.
    void TearDown() override {
        FWDPRIVATEBYCALL = false;
        FORGETSTATION(2);
        Installation::TearDown();
    }
};

// Having a section for the callsign makes a caller a partner; being proven also takes the dialled
// SSID and the section's port. QB2XYZ-7 on port 1 is thus a partner but unproven. FWDPRIVATEBYCALL
// waives SSID and port, never the section.
TEST_F(PartnerStation, ACallerIsThePartnerOnlyOnItsConnectLine) {
    const struct {
        const char* name;
        const char* ssid;
        int port;
        bool bycall;
        bool partner;
        bool proven;
    } cases[] = {
        {"the connect line's callsign-SSID on its port", "QB2XYZ-7", 2, false, true, true},
        {"another SSID", "QB2XYZ-8", 2, false, true, false},
        {"no SSID", "QB2XYZ", 2, false, true, false},
        {"another port", "QB2XYZ-7", 1, false, true, false},
        {"FWDPRIVATE CALLSIGN takes any SSID and port", "QB2XYZ-8", 1, true, true, true},
        {"no section", "QA1ABC", 2, false, false, false},
        {"no section, FWDPRIVATE CALLSIGN", "QA1ABC", 2, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FWDPRIVATEBYCALL = c.bycall;
        // IDENTIFYCALLER takes no arguments: it works from CN and the caller entries of that port,
        // so these must be set first.
        CN = static_cast<std::uint8_t>(c.port);
        CONCALL[CN] = MAKEUPCALLSIGN(c.ssid);
        CALLSSID[CN] = c.ssid;
        IDENTIFYCALLER();
        EXPECT_EQ(PARTNERCALLER[CN], c.partner);
        EXPECT_EQ(PARTNERPROVEN[CN], c.proven);
        FWDPARTNER p;
        EXPECT_EQ(CALLERPARTNER(p), c.partner);
        // Without a section p describes no partner, so its flag is not compared.
        if (c.partner) {
            EXPECT_EQ(p.TAKESPRIVATE, c.proven);
        }
        // Rows reuse the same ports, and a result left over from one could pass for the next.
        FORGETSTATION(CN);
    }
    CN = 0;
}

TEST_F(PartnerStation, FindsTheFirstSectionOfTheCallsign) {
    FWDPARTNER p;
    ASSERT_TRUE(FINDFWDPARTNER("QB2XYZ", p));
    EXPECT_EQ(p.FWDPORT, 2);
    EXPECT_EQ(p.STARTHOUR, "25");
    // Whole callsigns are compared here, unlike INLIST, which accepts a beginning.
    EXPECT_FALSE(FINDFWDPARTNER("QB2XY", p)) << "a part of a callsign is not it";
    EXPECT_FALSE(FINDFWDPARTNER("", p));
    // The same lookup succeeded above, so the answer must follow the file as it is now.
    std::filesystem::remove(path("FWD.MB"));
    EXPECT_FALSE(FINDFWDPARTNER("QB2XYZ", p));
}

}  // namespace
}  // namespace sola
