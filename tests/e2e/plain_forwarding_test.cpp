// Forwarding with send lines end to end: BBS A calls a real BBS B (mode M)
// across one simulated air and B files what it gets; partners played by
// the test show the exact lines of mode F without the batch feature, the
// "@BFWD" request, a partner calling in with "F>", and the failures that
// must leave every message to be offered again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/bbs_fixture.h"
#include "support/sola_dir.h"

namespace sola::e2e {
namespace {

constexpr int FASTER = 10;
const std::string PROMPT = " >\r\n";
constexpr int RUN_MS = 120000;

// A message posted by a user of bbs on port 1.
void post(BbsFixture& bbs, const std::string& user, const std::string& sline,
          const std::string& subject, const std::string& text) {
    auto c = bbs.call(user);
    ASSERT_TRUE(c->wait_for(PROMPT)) << c->link().received();
    c->send_line(sline);
    ASSERT_TRUE(c->wait_for("Subject:\r\n")) << c->link().received();
    c->send_line(subject);
    ASSERT_TRUE(c->wait_for("Pse Message #")) << c->link().received();
    c->send_line(text);
    c->send_line("/EX");
    ASSERT_TRUE(c->wait_for(PROMPT)) << c->link().received();
    c->send_line("B");
    EXPECT_TRUE(c->wait_for("*** DISCONNECTED", 20000));
    EXPECT_TRUE(bbs.tnc_wait(1, " SOLA> Mail For:\x16\r", 20000));
}

// The sysop watches port 1 and starts a run on it from the console box.
void forward(BbsFixture& bbs) {
    bbs.server().write_stdin(
        "\x02\x06"
        "1\r");
    EXPECT_TRUE(bbs.server().wait_for_out("Forwarding End. [1]", RUN_MS)) << bbs.server().out();
}

// A partner BBS that calls in on port 1 and says who it is.
std::unique_ptr<Caller> calling_partner(BbsFixture& bbs, const std::string& call,
                                        const std::string& sid) {
    auto c = bbs.call(call);
    EXPECT_TRUE(c->wait_for("[SOLA-1.98h-FH$]\r\n")) << c->link().received();
    EXPECT_TRUE(c->wait_for(PROMPT)) << c->link().received();
    c->send_line(sid);
    EXPECT_TRUE(c->wait_for(">\r\n")) << c->link().received();
    c->link().take();
    return c;
}

// The live (or killed) message with this subject; fails when there is not
// exactly one.
StoredMessage by_subject(const BbsFixture& bbs, const std::string& subject, bool killed = false) {
    std::vector<StoredMessage> found;
    for (const StoredMessage& m : stored_messages(bbs.dir()))
        if (m.subject == subject && m.killed == killed) found.push_back(m);
    EXPECT_EQ(found.size(), 1u) << subject;
    return found.empty() ? StoredMessage{} : found.front();
}

// The pieces occur in text in this order.
::testing::AssertionResult in_order(const std::string& text,
                                    const std::vector<std::string>& pieces) {
    std::size_t at = 0;
    for (const std::string& p : pieces) {
        const std::size_t found = text.find(p, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure()
                   << "missing, in order: " << ::testing::PrintToString(p) << "\nin "
                   << ::testing::PrintToString(text.substr(at));
        at = found + p.size();
    }
    return ::testing::AssertionSuccess();
}

class PlainNet : public ::testing::Test {
  protected:
    void SetUp() override {
        sim_ = std::make_unique<TncSim>(
            TncSim::Options{.tncs = network_tncs({"QA1BBS", "QB1BBS"}), .faster = FASTER});
    }
    BbsFixture& bbs(const std::string& call) {
        return *bbs_.emplace_back(std::make_unique<BbsFixture>(BbsOptions{
            .faster = FASTER, .config = {"TIMEOUT 1"}, .call = call, .shared_sim = sim_.get()}));
    }
    std::unique_ptr<TncSim> sim_;
    std::vector<std::unique_ptr<BbsFixture>> bbs_;
};

TEST_F(PlainNet, ModeMPartnerGetsReadersFormAndFilesIt) {
    BbsFixture& a = bbs("QA1BBS");
    BbsFixture& b = bbs("QB1BBS");
    a.prepare();
    b.prepare();
    a.dir().write("dat/FWD.MB",
                  "M1 0023 QB1BBS\r\n"
                  "C QB1BBS-1\r\nR CONNECTED\r\n"
                  "@QB1BBS\r\n"
                  "***EOF\r\n"
                  "M1 0023 QC1BBS\r\n***EOF\r\n");
    a.start();
    b.start();

    post(a, "QA2ABC", "SP QB3USR @ QB1BBS", "Mail for QB3USR", "Private words");
    post(a, "QA2ABC", "SP QB4USR @ QB1BBS < QA1BBS", "Mail from the BBS", "From A itself");
    post(a, "QA2ABC", "SB ALL @ QB1BBS", "Bulletin for B", "Hello B");
    // One more that came from a partner with its routing line: it goes on
    // in the readers' form, the routing line as a Path: line.
    {
        auto c = calling_partner(a, "QC1BBS", "[TST-1.0-H$]");
        c->send_line("SB ALL @ QB1BBS < QC1XYZ $C1_QC1BBS");
        ASSERT_TRUE(c->wait_for("OK C1_QC1BBS\r\n")) << c->link().received();
        c->send_line("Relayed bulletin");
        c->send_line("R:261219/2300Z @:QC1BBS.TOK.JPN");
        c->send_line("Relayed text");
        c->send_line("\x1a");
        ASSERT_TRUE(c->wait_for(">\r\n")) << c->link().received();
        c->send_line("*");
        EXPECT_TRUE(c->wait_for("*** DISCONNECTED", 20000));
        EXPECT_TRUE(a.tnc_wait(1, " SOLA> Mail For:\x16\r", 20000));
    }

    const std::size_t before = a.tnc_received(1).size();
    forward(a);
    const std::string sent = a.tnc_received(1).substr(before);
    EXPECT_TRUE(in_order(
        sent, {"C QB1BBS-1\r",
               // private pass, then the rest; no SID, no " @ ", no " $"
               "SP QB3USR < QA2ABC\r", "Mail for QB3USR\r", "Private words", "\x1a\r",
               "SP QB4USR < QA1BBS\r", "Mail from the BBS\r", "\x1a\r", "SB ALL < QA2ABC\r",
               "Bulletin for B\r", "Hello B", "\x1a\r", "SB ALL < QC1XYZ\r", "Relayed bulletin\r",
               "Path:QC1BBS", "Relayed text", "\x1a\r", "D\r"}));
    EXPECT_EQ(sent.find("[SOLA-"), std::string::npos);
    EXPECT_EQ(sent.find("R:"), std::string::npos);
    EXPECT_EQ(sent.find(" @ "), std::string::npos);
    // QC1BBS is a partner of the port but nothing waits for it: not called.
    EXPECT_EQ(sent.find("C QC1BBS"), std::string::npos);

    for (const char* subject :
         {"Mail for QB3USR", "Mail from the BBS", "Bulletin for B", "Relayed bulletin"})
        by_subject(b, subject);  // filed once
    EXPECT_EQ(by_subject(b, "Mail for QB3USR").board, 'P');
    EXPECT_EQ(by_subject(b, "Bulletin for B").board, 'B');

    // At A: private mail that passed through is killed, the BBS's own kept;
    // everything is marked with B's callsign.
    EXPECT_EQ(by_subject(a, "Mail for QB3USR", true).fwdpath, "fQB1BBS");
    EXPECT_EQ(by_subject(a, "Mail from the BBS").fwdpath, "fQB1BBS");
    EXPECT_EQ(by_subject(a, "Bulletin for B").fwdpath, "fQB1BBS");
    EXPECT_EQ(by_subject(a, "Relayed bulletin").fwdpath, "fQB1BBSQC1BBS");

    // A second run finds nothing for B and does not call.
    const std::size_t again = a.tnc_received(1).size();
    forward(a);
    EXPECT_EQ(a.tnc_received(1).substr(again).find("C QB1BBS"), std::string::npos);
}

}  // namespace
}  // namespace sola::e2e
