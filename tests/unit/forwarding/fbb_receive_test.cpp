// The receiving turn of the batch exchange, run in a port task against a
// scripted partner: the answer letters, the texts taken in and filed, the
// protocol errors, a link lost in mid-block, and the marking of the block
// this side sent before.
#include "server/forwarding/fbb_receive.h"

#include <gtest/gtest.h>

#include "forwarding/batch_port.h"
#include "server/messages/bid_store.h"

namespace sola {
namespace {

class FbbReceive : public testing::BatchPort {
  protected:
    // Runs the turn with the partner's opening lines waiting; sent is the
    // record of the last block this side offered.
    bool receive(const std::string& lines, const FBBSENT& sent = EMPTYSENT()) {
        port_->tnc().inject(lines);
        then_logout();
        bool theyDone = false;
        port_->run([&] { FBBRECEIVE(partner_, theyDone, sent); });
        return theyDone;
    }
};

TEST_F(FbbReceive, AnswersABlockOfFiveAndFilesWhatItTook) {
    put("FWD.BID", "261101 KNOWN_QZ1\r\n");
    put("sola.rej", "B BADBBS\r\n");
    load();
    // The answer comes after the "F>" that follows five proposals: were it
    // not read, it would become the first subject.
    port_->reply("FS =--++\r",
                 "Private one\r"
                 "R:261201/0300Z @:QC1BBS.TOK.JPN #:14 $:14_QC1BBS\r"
                 "Hello\r\x1a\r"
                 "Bulletin two\r"
                 "R:261201/0400Z @:QC1BBS.TOK.JPN\r"
                 "R:261130/2300Z @:QD1BBS\r"
                 "Text\r\x1a\r");
    const bool theyDone = receive(
        "FB B QC1XYZ JPN ALL 11_QC1BBS 100\r"       // "=": the same comes later
        "FB B QC1XYZ BADBBS ALL 12_QC1BBS 100\r"    // "-": sola.rej
        "FB B QC1XYZ JPN ALL KNOWN_QZ1 100\r"       // "-": FWD.BID has it
        "FB P QC1XYZ QB1SOL QB2ABC 14_QC1BBS 50\r"  // "+"
        "FB B QC1XYZ JPN ALL 11_QC1BBS 100\r"       // "+"
        "F>\r");
    EXPECT_FALSE(theyDone);
    EXPECT_EQ(port_->sent.substr(0, 9), "FS =--++\r");

    const DIRFILE p = record("1");
    EXPECT_EQ(p.SETBOARD, 'P');
    EXPECT_EQ(p.TOCALL, "QB2ABC");
    EXPECT_EQ(p.TOBBS, "QB1SOL");
    EXPECT_EQ(p.FROMCALL, "QC1XYZ");
    EXPECT_EQ(p.FROMBBS, "QC1BBS");
    EXPECT_EQ(p.SUBJECT, "Private one");
    EXPECT_EQ(p.MAILBID, "14_QC1BBS");
    EXPECT_EQ(p.FWDPATH, "QC1BBS");
    EXPECT_FALSE(p.FWDFLAG);  // addressed here
    EXPECT_FALSE(p.KILLFLAG);
    EXPECT_FALSE(p.READFLAG);
    EXPECT_EQ(p.FILEPATH.str(), PATH_MSG + "MSG1\\1");
    EXPECT_EQ(get("MSG1/1"), "R:261201/0300Z @:QC1BBS.TOK.JPN #:14 $:14_QC1BBS\r\nHello\r\n");

    const DIRFILE b = record("2");
    EXPECT_EQ(b.SETBOARD, 'B');
    EXPECT_EQ(b.TOBBS, "JPN");
    EXPECT_EQ(b.SUBJECT, "Bulletin two");
    EXPECT_EQ(b.FROMBBS, "QD1BBS");  // where it was first posted
    EXPECT_EQ(b.FWDPATH, "QC1BBSQD1BBS");
    EXPECT_TRUE(b.FWDFLAG);  // to go on to JPN
    EXPECT_EQ(get("MSG2/2"),
              "R:261201/0400Z @:QC1BBS.TOK.JPN\r\nR:261130/2300Z @:QD1BBS\r\nText\r\n");

    EXPECT_EQ(get("FWD.BID"), "261101 KNOWN_QZ1\r\n" + TODAYSTR() + " 14_QC1BBS\r\n" + TODAYSTR() +
                                  " 11_QC1BBS\r\n");
    EXPECT_EQ(REMAKENUMBER[1], "2");
    for (const BIDSTR& bid : BIDSTR5[1]) EXPECT_EQ(bid, "");
    for (const char* tmp : {"MSG1/TMP1D", "MSG2/TMP1E"}) EXPECT_FALSE(exists(tmp)) << tmp;
    EXPECT_TRUE(FWDRECV[1]);
}

TEST_F(FbbReceive, AProposalWithoutIdentifierIsRefused) {
    load();
    port_->reply("FS -+-\r", "Two\rText\r\x1a\r");
    receive(
        "FB B QC1XYZ JPN ALL  100\r"
        "FB B QC1XYZ JPN ALL 21_QC1BBS 100\r"
        "FB B QC1XYZ JPN ALL  100\r"
        "F>\r");
    EXPECT_EQ(port_->sent.substr(0, 7), "FS -+-\r");
    EXPECT_EQ(record("1").SUBJECT, "Two");
    EXPECT_EQ(get("MSG1/1"), "Text\r\n");
}

// A text past MAXSIZE would only be read to be dropped: refused by its size.
TEST_F(FbbReceive, AProposalLongerThanMaxSizeIsRefused) {
    load();
    MAXSIZEKB = 2;
    port_->reply("FS -+\r", "Small\rText\r\x1a\r");
    receive(
        "FB B QC1XYZ JPN ALL 21_QC1BBS 2049\r"
        "FB B QC1XYZ JPN ALL 22_QC1BBS 2048\r"
        "F>\r");
    MAXSIZEKB = DEFAULTMAXSIZEKB;
    EXPECT_EQ(port_->sent.substr(0, 6), "FS -+\r");
    EXPECT_EQ(record("1").SUBJECT, "Small");
}

TEST_F(FbbReceive, TheSameBulletinOnAnotherPortIsDeferred) {
    load();
    BIDSTR5[2][0] = "31_QC1BBS";  // port 2 is taking it right now
    port_->reply("FS =+\r", "Two\rText\r\x1a\r");
    receive(
        "FB B QC1XYZ JPN ALL 31_QC1BBS 100\r"
        "FB B QC1XYZ JPN ALL 32_QC1BBS 100\r"
        "F>\r");
    EXPECT_EQ(port_->sent.substr(0, 6), "FS =+\r") << port_->sent;
    EXPECT_EQ(record("1").MAILBID, "32_QC1BBS") << ::testing::PrintToString(port_->sent);
}

TEST_F(FbbReceive, EndsOfTheExchange) {
    const struct {
        const char* name;
        const char* lines;
        bool marked;  // the block sent before is marked
        const char* sent;
    } cases[] = {
        {"nothing more", "FF\r", true, ""},
        {"quit", "FQ\r", true, "\x03"},
        {"a first line F>", "F>\r", true, "*** Protocol Error\r"},
        {"a line not beginning with F", "SB ALL\r", false, "*** Protocol Error\r"},
        {"a later line not beginning with F", "FB B QC1XYZ JPN ALL 1_Q 1\rHELLO\r", false,
         "*** Protocol Error\r"},
        {"the TNC reporting the link gone", "*** DISCONNECTED\r", false, "*** Protocol Error\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        load();
        store("5", 'B', "ALL", "JPN", "text\r\n");
        FBBSENT sent = EMPTYSENT();
        sent.NUMBER[0] = "5";
        sent.FLAG[0] = true;
        EXPECT_TRUE(receive(c.lines, sent));
        EXPECT_EQ(port_->sent.substr(0, std::string_view(c.sent).size()), c.sent);
        EXPECT_EQ(record("5").FWDPATH, c.marked ? "fQA1BBS" : "");
        EXPECT_EQ(get("FWD.BID"), "");
    }
}

TEST_F(FbbReceive, MarksTheBlockSentBefore) {
    load();
    store("5", 'B', "ALL", "JPN", "t\r\n");
    store("6", 'B', "ALL", "JPN", "t\r\n");
    store("7", 'P', "QC2ABC", "QC1BBS", "t\r\n");  // passes through here
    DIRFILE own = store("8", 'P', "QC2ABC", "QC1BBS", "t\r\n");
    own.FROMCALL = "QB1SOL";  // written here by the BBS itself
    WRITEDIR(own, "8");
    DIRFILE gone = store("9", 'B', "ALL", "JPN", "t\r\n");
    gone.KILLFLAG = true;  // killed while it was on its way
    WRITEDIR(gone, "9");
    store("10", 'B', "ALL", "JPN", "t\r\n");  // answered "=": not in the record

    FBBSENT sent = EMPTYSENT();
    sent.NUMBER = {"5", "6", "7", "8", "9"};
    sent.FLAG = {true, false, true, true, true};
    EXPECT_TRUE(receive("FF\r", sent));

    const struct {
        const char* n;
        const char* path;
        bool killed;
    } expect[] = {
        {"5", "fQA1BBS", false}, {"6", "cQA1BBS", false}, {"7", "fQA1BBS", true},
        {"8", "fQA1BBS", false}, {"9", "fQA1BBS", true},  {"10", "", false},
    };
    for (const auto& e : expect) {
        SCOPED_TRACE(e.n);
        EXPECT_EQ(record(e.n).FWDPATH, e.path);
        EXPECT_EQ(record(e.n).KILLFLAG, e.killed);
    }
    // The partner's number follows the bulletins delivered, in block order.
    EXPECT_EQ(GETFWDNUM(partner_), "9");
}

TEST_F(FbbReceive, ATextThatStopsInTheMiddleTimesOut) {
    load();
    port_->reply("FS ++\r", "One\rText one\r\x1a\rTwo\rHalf of ");
    receive(
        "FB B QC1XYZ JPN ALL 41_QC1BBS 100\r"
        "FB B QC1XYZ JPN ALL 42_QC1BBS 100\r"
        "F>\r");
    EXPECT_NE(port_->sent.find("*** Time Out! "), std::string::npos) << port_->sent;
    EXPECT_FALSE(CONN[1]);
    // One logout, with one beacon.
    const std::string beacon = "Mail For:";
    EXPECT_EQ(port_->sent.find(beacon), port_->sent.rfind(beacon)) << port_->sent;
    // The whole first text is filed; the second, not ended, is not.
    EXPECT_EQ(record("1").SUBJECT, "One");
    DIRFILE r;
    EXPECT_FALSE(READDIR("2", r));
    EXPECT_EQ(get("FWD.BID"), TODAYSTR() + " 41_QC1BBS\r\n");
}

}  // namespace
}  // namespace sola
