// The server's conversation with its TNCs as the simulated TNC heard it:
// the port's command file (or start.tnc) and "CONOK ON" at port start, "T"
// after a connect report, and at logout the escape, "D" and the beacon.
#include <gtest/gtest.h>

#include <string>

#include "support/bbs_fixture.h"

namespace sola::e2e {
namespace {

TEST(TncSide, PortStartSendsThePortsFileOrStartTnc) {
    BbsFixture bbs({.ports = 2, .faster = 10});
    bbs.dir().write("tnc/PORT1.tnc", "ECHO OFF\nMAXFRAME 2\n");  // PORT2.tnc is missing
    bbs.start();
    EXPECT_EQ(bbs.tnc_received(1),
              "\x03"
              "ECHO OFF\r\x03"
              "MAXFRAME 2\r\x03"
              "CONOK ON\r");
    EXPECT_EQ(bbs.tnc_received(2),
              "\x03"
              "ECHO OFF\r\x03"
              "CONOK ON\r");
    for (int port : {1, 2}) {
        const std::string state = bbs.control("STATE " + bbs.tnc_call(port));
        EXPECT_NE(state.find("conok=ON"), std::string::npos) << state;
    }
}

TEST(TncSide, SessionFromConnectToBeacon) {
    BbsFixture bbs({.faster = 10});
    bbs.start();
    auto caller = bbs.call("QA1ABC");
    ASSERT_TRUE(caller->wait_for(" >\r\n", 20000));
    caller->send_line("B");
    // The TNC took the escape as such: "D" was a command and ended the link.
    EXPECT_TRUE(caller->wait_for("*** DISCONNECTED", 20000)) << caller->link().received();
    ASSERT_TRUE(bbs.tnc_wait(1, " none\r", 20000));

    const std::string heard = bbs.tnc_received(1);
    const std::string start =
        "\x03"
        "ECHO OFF\r\x03"
        "CONOK ON\r";
    // After the connect report: Ctrl-C, the prompt read, then T.
    EXPECT_EQ(heard.substr(0, start.size() + 3), start + "\x03T\r");
    EXPECT_NE(heard.find("\x03T\r[SOLA-1.98h-FH$]\r"), std::string::npos);
    const std::string logout =
        "\x03\x03\x03"
        "\x03"
        "D\r"
        "\x03"
        "BT <QA9BBS SOLA> Mail For:\x16\r none\r";
    ASSERT_GE(heard.size(), logout.size());
    EXPECT_EQ(heard.substr(heard.size() - logout.size()), logout);
    EXPECT_EQ(bbs.beacon(1), "<QA9BBS SOLA> Mail For:\r none");
    const std::string state = bbs.control("STATE " + bbs.tnc_call(1));
    EXPECT_NE(state.find("mode=command link=-"), std::string::npos) << state;
}

}  // namespace
}  // namespace sola::e2e
