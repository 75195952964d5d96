// The calling side's exchange against a scripted partner: every answer
// letter a partner may give, with the exchange ending by itself and what
// was deferred offered again in the next run; and the link going while it
// waits for the answer: no text goes, nothing is marked, and the receiving
// turn that follows finds the link gone and logs the port out. The called
// side ends with its own logout, whatever link the TNC has after it.
#include "server/forwarding/fbb_sessions.h"

#include <gtest/gtest.h>

#include "forwarding/batch_port.h"
#include "server/forwarding/fwd_search.h"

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

std::size_t count(const std::string& text, const std::string& piece) {
    std::size_t n = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

// Bulletins 11 and 12 are offered; the partner answers the first with the
// letter under test and takes the second, then says it has nothing. The
// next run starts, as a forwarding run does, from the partner's number.
TEST_F(FbbOut, EveryAnswerLetterEndsTheExchangeAndDeferredWaitsForTheNextRun) {
    enum Verdict { SENT, REFUSED, DEFERRED };
    const struct {
        const char* letter;
        Verdict verdict;
    } cases[] = {
        {"+", SENT},      {"H", SENT},        {"Y", SENT},     {"-", REFUSED},
        {"R", REFUSED},   {"E", REFUSED},     {"N", REFUSED},  {"=", DEFERRED},
        {"!0", DEFERRED}, {"A300", DEFERRED}, {"L", DEFERRED}, {"%", DEFERRED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        TearDown();
        SetUp();
        load();
        store("11", 'B', "ALL", "JPN", "text 11\r\n");
        store("12", 'B', "ALL", "JPN", "text 12\r\n");
        port_->reply("F>\r", "FS " + std::string(c.letter) + "+\r");
        port_->on_sent("subject 12\r", [] {});
        port_->reply("\x1a\r", "FF\r");
        then_logout();
        port_->run([this] { FBBOUT(partner_, "0"); });

        // One block, the answer's texts, and after the partner's "FF" the
        // quit: nothing was offered twice.
        const std::string run1 = port_->sent;
        EXPECT_EQ(count(run1, "FB "), 2u) << run1;
        EXPECT_NE(run1.find("FQ\r"), std::string::npos) << run1;
        EXPECT_FALSE(CONN[1]);
        EXPECT_NE(run1.find("subject 12\r"), std::string::npos);
        EXPECT_EQ(record("12").FWDPATH, "fQA1BBS");
        EXPECT_EQ(run1.find("subject 11\r") != std::string::npos, c.verdict == SENT) << run1;
        const char* const marks[] = {"fQA1BBS", "cQA1BBS", ""};
        EXPECT_EQ(record("11").FWDPATH, marks[c.verdict]);

        // The next run: only a deferred bulletin is still waiting, and it is
        // offered alone.
        const std::size_t before = port_->sent.size();
        CONN[1] = true;
        CONCALL[1] = "QA1BBS";
        TNCMODE[1] = false;
        LINKRELEASED[1] = false;  // the new call's link, as the dialler claims it
        port_->tnc().set_dcd(true);
        port_->reply("F>\r", "FS +\r");
        port_->reply("\x1a\r", "FF\r");
        then_logout();
        bool waiting = false;
        port_->run([&] {
            NUMSTR first, second;
            waiting = FWDSCAN(partner_, first, second);
            if (waiting) FBBOUT(partner_, second);
        });
        const std::string run2 = port_->sent.substr(before);
        EXPECT_EQ(waiting, c.verdict == DEFERRED) << run2;
        if (c.verdict != DEFERRED) continue;
        EXPECT_EQ(count(run2, "FB "), 1u) << run2;
        EXPECT_NE(run2.find(" 11_QB1SOL "), std::string::npos) << run2;
        EXPECT_EQ(record("11").FWDPATH, "fQA1BBS");
    }
}

// Five private messages fill the first block, and one more, numbered below
// them, is left out; a bulletin above them all goes in the next block. The
// partner's number, moved on by that bulletin, must not pass the private
// message left out: it is offered in the exchange, or found by the next run.
TEST_F(FbbOut, PrivateMailLeftOutOfAFullBlockIsNotPassedOver) {
    load();
    for (const char* n : {"10", "95", "96", "97", "98", "99"})
        store(n, 'P', "QA2ABC", "QA1BBS", "t\r\n");
    store("100", 'B', "ALL", "JPN", "t\r\n");
    port_->reply("F>\r", "FS -----\rFF\r");
    port_->reply("F>\r", "FS --\rFF\r");
    then_logout();
    port_->run([this] { FBBOUT(partner_, "0"); });

    const bool offered = port_->sent.find(" 10_QB1SOL ") != std::string::npos;
    NUMSTR first, second;
    const bool waiting = FWDSCAN(partner_, first, second);
    EXPECT_TRUE(offered || (waiting && first == "10")) << port_->sent;
}

class FbbIn : public testing::BatchPort {};

// The partner's protocol error logs it out; a station that calls the
// moment the logout is done has a link of its own, which the end of the
// exchange must leave alone: no second "D", nothing offered to it.
TEST_F(FbbIn, TheNextCallerIsNotTakenForThePartner) {
    load();
    store("5", 'B', "ALL", "JPN", "t\r\n");
    port_->tnc().inject("F>\r");
    then_logout();
    port_->on_sent("BT <", [this] {
        port_->tnc().inject("\r\n*** CONNECTED to QC1XYZ\r\n");
        port_->tnc().set_dcd(true);
    });
    port_->run([] { FBBIN(); });
    EXPECT_NE(port_->sent.find("*** Protocol Error\r"), std::string::npos) << port_->sent;
    EXPECT_EQ(count(port_->sent, "D\r"), 1u) << ::testing::PrintToString(port_->sent);
    EXPECT_EQ(port_->sent.find("FB "), std::string::npos) << port_->sent;
    EXPECT_EQ(port_->sent.find("FF\r"), std::string::npos) << port_->sent;
}

}  // namespace
}  // namespace sola
