// The offering turn of the batch exchange against a scripted partner: the
// proposal lines and "F>", the texts of the accepted messages, the record
// of what went out, the lines that end the exchange, an answer that never
// comes, a link lost in a text, and the subjects and text lines in the form
// the partner's software keeps; and the pauses for a TNC's buffers, left out where
// the link has flow control of its own.
#include "server/forwarding/fbb_propose.h"

#include <gtest/gtest.h>

#include "forwarding/batch_port.h"
#include "platform/clock.h"
#include "server/forwarding/routing_line.h"
#include "server/forwarding/sid_line.h"

namespace sola {
namespace {

class FbbPropose : public testing::BatchPort {
  protected:
    void SetUp() override {
        BatchPort::SetUp();
        load();
    }
    FBBSENT propose(bool theyDone, bool& weDone) {
        then_logout();
        FBBSENT sent;
        port_->run([&] { FBBPROPOSE(partner_, start_, theyDone, weDone, sent); });
        return sent;
    }
    NUMSTR start_ = "0";
};

TEST_F(FbbPropose, OffersFiveOfSevenAndSendsThoseAccepted) {
    for (int n = 11; n <= 17; ++n)
        store(std::to_string(n), 'B', "ALL", "JPN", "text " + std::to_string(n) + "\r\n");
    start_ = "11";
    port_->reply("F>\r", "FS +-=+\r");
    bool weDone = true;
    const FBBSENT sent = propose(false, weDone);

    EXPECT_FALSE(weDone);
    const std::string proposals =
        "FB B QB2ABC JPN ALL 11_QB1SOL 9\r"
        "FB B QB2ABC JPN ALL 12_QB1SOL 9\r"
        "FB B QB2ABC JPN ALL 13_QB1SOL 9\r"
        "FB B QB2ABC JPN ALL 14_QB1SOL 9\r"
        "FB B QB2ABC JPN ALL 15_QB1SOL 9\r"
        "F>\r";
    // Each accepted text: subject, this BBS's routing line, an empty line
    // (the file has no routing lines of its own), the text, Ctrl-Z and CR.
    const std::string texts = "subject 11\r" + MAKERLINE(record("11")) + "\r\rtext 11\r\x1a\r" +
                              "subject 14\r" + MAKERLINE(record("14")) + "\r\rtext 14\r\x1a\r";
    EXPECT_EQ(port_->sent, proposals + texts);

    const std::array<const char*, 5> numbers = {"11", "12", "0", "14", "0"};
    const std::array<bool, 5> flags = {true, false, false, true, false};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(sent.NUMBER[i], numbers[i]) << i;
        EXPECT_EQ(sent.FLAG[i], flags[i]) << i;
    }
    EXPECT_EQ(start_, "15");  // the last bulletin offered
    // Nothing is marked yet: that waits for the partner's next turn.
    EXPECT_EQ(record("11").FWDPATH, "");
}

// FBB keeps 60 bytes of a subject and ends or aborts a message at any line
// beginning "/EX" or "/AB", and so is taken to do any software it does not
// know; another sola keeps 80 bytes and ends a text only at a line "/EX"
// alone. Only the Ctrl-Z after the text may end it.
TEST_F(FbbPropose, SubjectsAndTextLinesGoOutAsThePartnerKeepsThem) {
    std::string kana2, odd = "A";
    for (int i = 0; i < 40; ++i) kana2 += "\x82\xA0";
    for (int i = 0; i < 39; ++i) odd += "\x82\xA0";
    const std::string text =
        "/EX\r\n/ex more\r\n/Example: x\r\n/ABORT\r\n/ab\r\nx /EX\r\n/E\r\n/\r\n/exit\r\n/Ex";
    const struct {
        const char* sid;
        std::vector<std::pair<std::string, std::string>> subjects;  // stored, sent
        std::string text;
    } partners[] = {
        {"[FBB-7.0.11-AB1FHMRX$]",
         {
             {std::string(80, 'S'), std::string(60, 'S')},
             {kana2, kana2.substr(0, 60)},
             {odd, odd.substr(0, 59)},  // the 30th character would straddle byte 60
             {std::string(80, '\xB1'), std::string(60, '\xB1')},  // one-byte kana
         },
         " /EX\r /ex more\r /Example: x\r /ABORT\r /ab\rx /EX\r/E\r/\r /exit\r /Ex\r"},
        {"[SOLA-1.98h-FH$]",
         {{std::string(80, 'S'), std::string(80, 'S')}, {kana2, kana2}, {odd, odd}},
         " /EX\r/ex more\r/Example: x\r/ABORT\r/ab\rx /EX\r/E\r/\r/exit\r /Ex\r"},
    };
    for (const auto& p : partners) {
        SCOPED_TRACE(p.sid);
        TearDown();
        SetUp();
        start_ = "0";
        PARTNERKEEPSWHOLE[1] = KEEPSMESSAGEWHOLE(p.sid);
        std::string texts;
        for (std::size_t i = 0; i < p.subjects.size(); ++i) {
            const std::string n = std::to_string(11 + i);
            DIRFILE r = store(n, 'B', "ALL", "JPN", i == 0 ? text : "t\r\n");
            r.SUBJECT = p.subjects[i].first;
            WRITEDIR(r, n);
            texts += p.subjects[i].second + "\r" + MAKERLINE(r) + "\r\r" +
                     (i == 0 ? p.text : "t\r") + "\x1a\r";
        }
        port_->reply("F>\r", "FS " + std::string(p.subjects.size(), '+') + "\r");
        bool weDone = true;
        propose(false, weDone);
        const std::size_t end = port_->sent.find("F>\r");
        ASSERT_NE(end, std::string::npos) << port_->sent;
        EXPECT_EQ(port_->sent.substr(end + 3), texts);
        EXPECT_EQ(record("12").SUBJECT.str(), kana2) << "the stored subject stays whole";
    }
}

TEST_F(FbbPropose, NothingToOffer) {
    const struct {
        bool theyDone;
        const char* sent;
        bool connected;
    } cases[] = {
        {false, "FF\r", true}, {true, "FQ\r\x03", false},  // then the hang-up
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        TearDown();
        SetUp();
        store("3", 'B', "ALL", "JPN", "t\r\n");
        start_ = "4";  // below the start: not offered
        bool weDone = false;
        propose(c.theyDone, weDone);
        EXPECT_TRUE(weDone);
        EXPECT_EQ(port_->sent.substr(0, std::string_view(c.sent).size()), c.sent);
        EXPECT_EQ(CONN[1], c.connected);
    }
}

TEST_F(FbbPropose, AMessageNumbered99999IsNeverOffered) {
    store("99999", 'B', "ALL", "JPN", "t\r\n");
    bool weDone = false;
    propose(false, weDone);
    EXPECT_TRUE(weDone);
    EXPECT_EQ(port_->sent, "FF\r");
}

TEST_F(FbbPropose, NoAnswerOrALostLinkSendsNothing) {
    const struct {
        const char* name;
        bool drop;
    } cases[] = {{"time-out: hung up", false}, {"link lost: left to the caller", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        store("5", 'B', "ALL", "JPN", "t\r\n");
        if (c.drop)
            port_->on_sent("F>\r", [this] {
                port_->tnc().inject("\r\n*** DISCONNECTED\r\n");
                port_->tnc().set_dcd(false);
            });
        bool weDone = true;
        const FBBSENT sent = propose(false, weDone);
        EXPECT_FALSE(weDone);
        EXPECT_EQ(sent.NUMBER[0], "0");
        EXPECT_EQ(port_->sent.find("subject 5"), std::string::npos);
        EXPECT_EQ(CONN[1], c.drop) << port_->sent;
    }
}

// The link goes in the first text and the port is logged out; a station
// calling at that moment is not the partner: the rest of the block is not
// sent to it.
TEST_F(FbbPropose, ALinkLostInATextEndsTheBlockThoughTheNextCallerIsOn) {
    store("5", 'B', "ALL", "JPN", "text 5\r\n");
    store("6", 'B', "ALL", "JPN", "text 6\r\n");
    port_->reply("F>\r", "FS ++\r");
    port_->on_sent("text 5\r", [this] {
        port_->tnc().inject("\r\n*** DISCONNECTED\r\n");
        port_->tnc().set_dcd(false);
    });
    port_->on_sent("BT <", [this] {
        port_->tnc().inject("\r\n*** CONNECTED to QC1XYZ\r\n");
        port_->tnc().set_dcd(true);
    });
    bool weDone = true;
    const FBBSENT sent = propose(false, weDone);
    EXPECT_EQ(port_->sent.find("subject 6"), std::string::npos) << port_->sent;
    EXPECT_EQ(sent.NUMBER[0], "0");
    EXPECT_FALSE(sent.FLAG[1]);
}

// Half a second before each text, a fifth after its routing line, half a
// second after it, and a second before the hang-up, counted in the
// scheduler's ticks: with a tick rate that makes any one of them longer
// than the bench lets a task run, a NOPAUSE port still finishes; without
// NOPAUSE the turns take at least their sum.
TEST_F(FbbPropose, PausesForTheTncOnlyWhereTheLinkHasNoFlowControl) {
    const struct {
        bool nopause;
        std::int16_t ticks_per_second;
    } cases[] = {{false, 20}, {true, 32767}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nopause ? "NOPAUSE" : "radio port");
        TearDown();
        SetUp();
        NOPAUSE[1] = c.nopause;
        SECCNT = c.ticks_per_second;
        // A logout without the TNC's own guard times, which stay.
        KINDOFTNC[1] = KIND_DIRECT_LINE;
        store("11", 'B', "ALL", "JPN", "text 11\r\n");
        store("12", 'B', "ALL", "JPN", "text 12\r\n");
        port_->reply("F>\r", "FS ++\r");
        const std::int64_t started = platform::steady_ms();
        port_->run([&] {
            bool weDone = false;
            FBBSENT sent;
            NUMSTR start = "0";
            FBBPROPOSE(partner_, start, false, weDone, sent);
            start = "13";  // nothing left: "FQ" and the hang-up
            FBBPROPOSE(partner_, start, true, weDone, sent);
        });
        const std::int64_t ticks = platform::steady_ms() - started;
        EXPECT_TRUE(port_->sent.ends_with("text 12\r\x1a\rFQ\r*** DISCONNECTED\r")) << port_->sent;
        const std::int64_t pauses = (2 * (5 + 2 + 5) + 10) * std::int64_t{SECCNT} / 10;
        EXPECT_EQ(ticks >= pauses, !c.nopause) << ticks << " ticks";
    }
}

}  // namespace
}  // namespace sola
