// The calling side's exchange when the link goes while it waits for the
// partner's answer: no text goes, nothing is marked, and the receiving
// turn that follows finds the link gone and logs the port out.
#include "server/forwarding/fbb_sessions.h"

#include <gtest/gtest.h>

#include "forwarding/batch_port.h"

namespace sola {
namespace {

class FbbOut : public testing::BatchPort {};

TEST_F(FbbOut, ALinkLostBeforeTheAnswerLogsThePortOut) {
    load();
    store("5", 'B', "ALL", "JPN", "t\r\n");
    port_->on_sent("F>\r", [this] {
        port_->tnc().inject("\r\n*** DISCONNECTED\r\n");
        port_->tnc().set_dcd(false);
    });
    then_logout();
    port_->run([this] { FBBOUT(partner_, "0"); });
    EXPECT_FALSE(CONN[1]) << ::testing::PrintToString(port_->sent);
    EXPECT_EQ(CONCALL[1], "");
    EXPECT_NE(port_->sent.find("BT <QB1SOL SOLA> Mail For:"), std::string::npos) << port_->sent;
    EXPECT_EQ(record("5").FWDPATH, "");
}

}  // namespace
}  // namespace sola
