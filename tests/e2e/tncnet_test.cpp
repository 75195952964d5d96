// Telnet users of the BBS through tncnet: a user logs in with a password,
// posts and reads a Shift-JIS bulletin and logs out, as from anywhere on
// the internet; a wrong password and an unknown callsign get one answer
// and never reach the BBS.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/net_bbs.h"

namespace sola::e2e {
namespace {

constexpr int FASTER = 10;
const std::string PROMPT = " >\r\n";  // the BBS's prompt, as a telnet user gets it

// Logs in; false when a prompt did not come.
bool log_in(TcpLink& user, const std::string& call, const std::string& password) {
    if (!user.wait_for("Callsign :", 10000)) return false;
    user.take();
    user.send(call + "\r\n");
    if (!user.wait_for("Password :", 10000)) return false;
    user.take();
    user.send(password + "\r\n");
    return true;
}

TEST(Tncnet, TelnetUserPostsAndReadsShiftJisAndLogsOut) {
    NetBbs net(1, FASTER);
    TcpLink user(net.listen_port());
    ASSERT_TRUE(log_in(user, "qa1abc", "secret"));
    ASSERT_TRUE(user.wait_for(PROMPT, 20000)) << user.received();
    EXPECT_TRUE(net.bridge.wait_log("host< *** CONNECTED to QA1ABC\\r\\n", 5000))
        << net.bridge.log();
    EXPECT_NE(user.received().find("[SOLA-"), std::string::npos) << "the BBS's greeting";
    EXPECT_NE(net.bridge.log().find("login QA1ABC from 127.0.0.1"), std::string::npos);

    const std::string subject = sjis("インターネットから");
    const std::string body = sjis("こんにちは、telnet で書いています。");
    user.take();
    user.send("SB ALL\r\n");
    ASSERT_TRUE(user.wait_for("Subject:\r\n", 10000)) << user.received();
    user.send(subject + "\r\n");
    ASSERT_TRUE(user.wait_for("Pse Message #", 10000)) << user.received();
    ASSERT_TRUE(user.wait_for("\r\n", 10000));
    const std::string asked = user.take();
    const std::size_t at = asked.find('#') + 1;
    const std::string number = asked.substr(at, asked.find('\r', at) - at);
    user.send(body + "\r\n/EX\r\n");
    ASSERT_TRUE(user.wait_for(PROMPT, 10000)) << user.received();

    user.take();
    user.send("R " + number + "\r\n");
    ASSERT_TRUE(user.wait_for(PROMPT, 10000)) << user.received();
    const std::string read = user.take();
    EXPECT_NE(read.find("Subject: " + subject + "\r\n"), std::string::npos) << read;
    EXPECT_NE(read.find(body + "\r\n"), std::string::npos) << read;
    const auto count = [&](char c) { return std::count(read.begin(), read.end(), c); };
    EXPECT_EQ(count('\r'), static_cast<long>(occurrences(read, "\r\n"))) << "every CR has its LF";
    EXPECT_EQ(count('\n'), count('\r')) << "and every LF its CR";

    user.send("B\r\n");
    EXPECT_TRUE(user.wait_closed(20000)) << user.received();
    EXPECT_TRUE(net.bbs.logged_out(1, 20000));
}

TEST(Tncnet, WrongPasswordAndUnknownCallsignGetOneAnswerAndNeverReachTheBbs) {
    NetBbs net(1, FASTER);
    TcpLink user(net.listen_port());
    ASSERT_TRUE(log_in(user, "QA1ABC", "not-it"));
    ASSERT_TRUE(user.wait_for("Callsign :", 10000)) << user.received();
    const std::string wrong = user.take();
    user.send("QA7ZZZ\r\n");
    ASSERT_TRUE(user.wait_for("Password :", 10000));
    // The terminal stops echoing for the password (WILL ECHO) and echoes
    // again after it (WONT ECHO).
    EXPECT_EQ(user.take(), "\xFF\xFB\x01Password :");
    user.send("secret\r\n");
    ASSERT_TRUE(user.wait_for("Callsign :", 10000)) << user.received();
    const std::string unknown = user.take();
    EXPECT_EQ(unknown, "\xFF\xFC\x01Invalid callsign or password\r\nCallsign :");
    EXPECT_EQ(wrong, unknown);

    // The third try is the last.
    user.send("QA1ABC\r\nsecrets\r\n");
    EXPECT_TRUE(user.wait_closed(20000)) << user.received();
    EXPECT_TRUE(user.received().ends_with("Invalid callsign or password\r\n")) << user.received();

    const std::string log = net.bridge.log();
    EXPECT_NE(log.find("failed login from 127.0.0.1 QA1ABC: wrong password"), std::string::npos)
        << log;
    EXPECT_NE(log.find("failed login from 127.0.0.1 QA7ZZZ: unknown callsign"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("not-it"), std::string::npos) << "a password is never logged";
    EXPECT_EQ(log.find("secrets"), std::string::npos);
    EXPECT_EQ(log.find("CONNECTED"), std::string::npos) << "the BBS heard nothing";
}

}  // namespace
}  // namespace sola::e2e
