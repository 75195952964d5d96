// The connect script against a scripted TNC: each answer the TNC may give
// to a step, a second step sent through the link, and that every failed
// attempt ends logged out with the beacon renewed.
#include "server/forwarding/fwd_connect.h"

#include <gtest/gtest.h>

#include <string>

#include "common/soladef.h"
#include "tnc/port_harness.h"

namespace sola {
namespace {

using testing::PortHarness;

const std::string BEACON = "BT <QA9BBS SOLA> Mail For:";

FWDPARTNER one_step() {
    FWDPARTNER p;
    p.PARTNERCALL = "QB2XYZ";
    p.CONSTEP[0] = "C QB2XYZ";
    p.CONREPLY[0] = "CONNECTED";
    p.LASTSTEP = 0;
    return p;
}

void prepare() {
    BBS_CALL = "QA9BBS";
    FWDSTART[1] = true;  // as in a run: READLINE keeps its time-out
    TNCMODE[1] = true;
}

// The TNC's answer to the logout's "D" (the script never left command
// mode, so no escape comes first); after the rules of a case, since the
// harness's rules fire in the order given.
void logout_rules(PortHarness& h) {
    h.on_sent("D\r", [&h] {
        h.tnc().inject("\r\n*** DISCONNECTED\r\ncmd:");
        h.tnc().set_dcd(false);
    });
}

TEST(FwdConnect, FirstStepAnswers) {
    const struct {
        const char* name;
        std::string answer;  // "" : the TNC says nothing
        bool link;           // the answer brings the link up
        bool ok;
    } cases[] = {
        {"connected", "*** CONNECTED to QB2XYZ\r", true, true},
        {"lower case answer", "*** connected to qb2xyz\r", true, true},
        {"busy", "*** QB2XYZ busy\r*** DISCONNECTED\r", false, false},
        {"retry count exceeded", "*** retry count exceeded\r*** DISCONNECTED\r", false, false},
        {"?EH", "?EH\r", false, false},
        {"?TOO", "?TOO MANY PACKETS OUTSTANDING\r", false, false},
        {"#RET", "#RET\r", false, false},
        {"FAIL", "CONNECT FAIL\r", false, false},
        {"disconnected", "*** DISCONNECTED\r", false, false},
        {"no answer: the input time-out", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PortHarness h;
        prepare();
        if (!c.answer.empty())
            h.on_sent("C QB2XYZ\r", [&h, &c] {
                if (c.link) h.tnc().set_dcd(true);
                h.tnc().inject(c.answer);
            });
        bool ok = !c.ok;
        h.run([&] { ok = FWDCONNECT(one_step()); });
        EXPECT_EQ(ok, c.ok) << h.sent;
        EXPECT_EQ(CONN[1], c.ok);
        EXPECT_EQ(CONCALL[1], c.ok ? "QB2XYZ" : "");
        // Success leaves the link for the exchange; a failure is logged out.
        EXPECT_EQ(h.sent.find(BEACON) != std::string::npos, !c.ok) << h.sent;
    }
}

TEST(FwdConnect, SecondStepGoesThroughTheLink) {
    const struct {
        const char* name;
        std::string node_answer;
        bool ok;
    } cases[] = {
        {"the node reaches the partner", "QN1NOD: Connected to QB2XYZ\r", true},
        {"the node finds it busy", "QN1NOD: Busy from QB2XYZ\r", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PortHarness h;
        prepare();
        FWDPARTNER p = one_step();
        p.CONSTEP[0] = "C QN1NOD";
        p.CONSTEP[1] = "C QB2XYZ";
        p.CONREPLY[1] = "CONNECTED TO QB2XYZ";
        p.LASTSTEP = 1;
        h.on_sent("C QN1NOD\r", [&h] {
            h.tnc().set_dcd(true);
            h.tnc().inject("*** CONNECTED to QN1NOD\r");
        });
        h.reply("C QB2XYZ\r", c.node_answer);
        logout_rules(h);
        bool ok = !c.ok;
        h.run([&] { ok = FWDCONNECT(p); });
        EXPECT_EQ(ok, c.ok);
        // The second command went as data: after the first, with no escape
        // to command mode between them.
        const std::size_t first = h.sent.find("C QN1NOD\r");
        const std::size_t second = h.sent.find("C QB2XYZ\r");
        ASSERT_NE(second, std::string::npos) << h.sent;
        EXPECT_EQ(h.sent.substr(first, second - first), "C QN1NOD\r") << h.sent;
        if (!c.ok) {
            EXPECT_NE(h.sent.find("D\r", second), std::string::npos) << h.sent;
        }
    }
}

// A TNC still linked from before answers the connect with its link state:
// the link is ended, and the attempt waits on until its time-out.
TEST(FwdConnect, LinkStateLogsOutAndTheStepTimesOut) {
    PortHarness h;
    prepare();
    h.on_sent("C QB2XYZ\r", [&h] {
        h.tnc().set_dcd(true);
        h.tnc().inject("LINK STATE IS: CONNECTED to QX1OLD\r");
    });
    logout_rules(h);
    bool ok = true;
    h.run([&] { ok = FWDCONNECT(one_step()); });
    EXPECT_FALSE(ok);
    const std::size_t dial = h.sent.find("C QB2XYZ\r");
    ASSERT_NE(dial, std::string::npos) << h.sent;
    EXPECT_NE(h.sent.find("D\r", dial), std::string::npos) << h.sent;
    EXPECT_NE(h.sent.find(BEACON, dial), std::string::npos) << h.sent;
}

TEST(FwdConnect, NoStepsNeverDials) {
    PortHarness h;
    prepare();
    FWDPARTNER p = one_step();
    p.LASTSTEP = -1;
    bool ok = true;
    h.run([&] { ok = FWDCONNECT(p); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(h.sent.find("C QB2XYZ"), std::string::npos) << h.sent;
}

}  // namespace
}  // namespace sola
