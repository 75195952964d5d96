// A message text as it arrives on a port (a caller's and a partner's) and
// the message file made from it in the mail-box layout.
#include "server/messages/message_text.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "common/soladef.h"
#include "installation.h"
#include "tnc/port_harness.h"

namespace sola {
namespace {

using testing::Installation;
using testing::PortHarness;

// Exercises the two steps that turn an incoming text into a stored message. GETMAILTEXT reads
// lines from a simulated port into a temporary file and fills in the record's size and routing
// fields; PUTMAILFILE then makes the final file from that temporary one and the record. The steps
// are tested apart, so the layout cases write their temporary file by hand. A port test builds its
// harness first and calls connect second, because building it resets the shared state.
class MessageText : public Installation {
  protected:
    // A caller (or partner) logged in on port 1; the harness resets the
    // shared state, so the installation's paths are set again.
    void connect(PortHarness& h) {
        PATH_DAT = dir_ + "/";
        PATH_MSG = dir_ + "/";
        BBS_CALL = "QB1SOL";
        QTH = "JPN.ASIA Tokyo";
        QTHWORD = "JPN.ASIA ";
        h.tnc().set_dcd(true);
        CONN[1] = true;
        TNCMODE[1] = false;
    }
    static DIRFILE record() {
        DIRFILE r;
        r.MAILNUMBER = "12";
        r.TOCALL = "ALL";
        r.TOBBS = "QB1SOL";
        r.FROMCALL = "QA1ABC";
        r.FROMBBS = "QB1SOL";
        r.SUBJECT = "Hi";
        r.DUSE = true;
        return r;
    }
};

TEST_F(MessageText, CallersTextUpToTheEndLine) {
    PortHarness h;
    connect(h);
    // Backspace takes a two-byte character whole; "/EXTRA" is text.
    // A CR LF line end counts as one.
    h.tnc().inject("Line one\r\nAB\x82\xA0\bC\r/EXTRA\r\n/ex\r");
    DIRFILE r = record();
    // Both results start at values the test does not expect, so a pass shows that GETMAILTEXT set
    // them.
    bool posted = false;
    int diskerr = -1;
    h.run([&] { posted = GETMAILTEXT(r, false, path("MSG2/TEMP1"), diskerr); });
    EXPECT_TRUE(posted);
    EXPECT_EQ(diskerr, 0);
    const std::string text = get("MSG2/TEMP1");
    EXPECT_EQ(text,
              "From: QA1ABC@QB1SOL.JPN.ASIA \r\nTo:   ALL@QB1SOL\r\nSubject: Hi\r\n\r\n"
              "Line one\r\nABC\r\n/EXTRA\r\n");
    // SIZE counts the header too and is right-aligned in five columns: 64 bytes of header and 23
    // of text give 87 after three blanks.
    EXPECT_EQ(r.SIZE.str(), "   " + std::to_string(text.size()));
    EXPECT_TRUE(r.DUSE);
}

// A long text that arrives at once must not hold up the other tasks until
// its end, from a caller or a partner alike.
TEST_F(MessageText, LongTextLetsOthersRun) {
    for (const bool fwdmode : {false, true}) {
        PortHarness h;
        connect(h);
        FWDRECV[1] = fwdmode;
        std::string text;
        for (int i = 0; i < 100; ++i) text += std::string(99, 'a') + "\r";
        h.tnc().inject(text + (fwdmode ? "\x1a\r" : "/EX\r"));
        DIRFILE r = record();
        bool posted = false;
        int diskerr = 0;
        h.run([&] { posted = GETMAILTEXT(r, fwdmode, path("MSG2/TEMP1"), diskerr); });
        EXPECT_TRUE(posted) << fwdmode;
        EXPECT_GE(h.cycles, 10000 / BYTESPERTURN) << fwdmode << ": the others waited to its end";
    }
}

// A text past MAXSIZE, from a caller or a partner: read to its end, so that
// none of its lines is taken for a command, and nothing of it kept.
TEST_F(MessageText, TextPastMaxSizeIsReadAndDropped) {
    for (const bool fwdmode : {false, true}) {
        SCOPED_TRACE(fwdmode ? "partner" : "caller");
        PortHarness h;
        connect(h);
        FWDRECV[1] = fwdmode;
        MAXSIZEKB = 1;
        std::string text;
        for (int i = 0; i < 20; ++i) text += std::string(99, 'a') + "\r";
        h.tnc().inject(text + (fwdmode ? "\x1a\r" : "/EX\r") + "NEXT\r");
        DIRFILE r = record();
        bool posted = true;
        int diskerr = 0;
        h.run([&] { posted = GETMAILTEXT(r, fwdmode, path("MSG2/TEMP1"), diskerr); });
        MAXSIZEKB = DEFAULTMAXSIZEKB;
        EXPECT_FALSE(posted);
        EXPECT_EQ(diskerr, EMSGSIZE);
        EXPECT_FALSE(exists("MSG2/TEMP1"));
        EXPECT_EQ(h.tnc().waiting(), 5u) << "read to its end line, and no further";
    }
}

TEST_F(MessageText, PartnersTextUpToCtrlZ) {
    PortHarness h;
    connect(h);
    FWDRECV[1] = true;
    h.tnc().inject("R:261220/0300Z @:QB3ABC.JPN\rBody\rlast\x1a\r");
    DIRFILE r = record();
    r.FWDPATH = "old";
    bool posted = false;
    int diskerr = 0;
    h.run([&] { posted = GETMAILTEXT(r, true, path("MSG2/TEMP1"), diskerr); });
    EXPECT_TRUE(posted);
    // Ctrl-Z ends the text in mid-line: no CR came after "last", so the file ends without CR LF.
    // In forward mode no From, To and Subject header is put in front.
    EXPECT_EQ(get("MSG2/TEMP1"), "R:261220/0300Z @:QB3ABC.JPN\r\nBody\r\nlast");
    EXPECT_EQ(r.FWDPATH.str(), "QB3ABC") << "cleared first, then the routing line";
    EXPECT_EQ(r.FROMBBS.str(), "QB3ABC");
    EXPECT_EQ(h.sent, "") << "nothing goes to the partner";
}

TEST_F(MessageText, MailBoxLayout) {
    PMB = true;
    std::string routed;
    // Thirteen lines overrun the Path line, which takes ten callsigns and then closes with two
    // dots.
    for (int i = 1; i <= 13; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "R:261220/0300Z @:QB%02dAA.JPN\r\n", i);
        routed += line;
    }
    const struct {
        const char* name;
        std::string temp;
        // True adds the receipt stamp, the Bulletin-ID and the Path line that replaces the R:
        // lines, and leaves QTHWORD out of From. The record carries BID9 and a receipt time in
        // both cases, so this flag alone makes the difference.
        bool fwdmode;
        std::string file;
    } cases[] = {
        {"a caller's text", "Text\r\n", false,
         "PostedSOLA: 20 Dec 26 09:15 by SOLA\r\n"
         "Message-ID:<12_QB1SOL>\r\n"
         "To: ALL@QB1SOL.JPN\r\n"
         "From: QA1ABC@QB1SOL.JPN.ASIA \r\n"
         "Subject: Hi\r\n"
         "\r\n"
         "Text\r\n"},
        {"a partner's text with 13 routing lines", routed + "Body\r\n", true,
         "PostedSOLA: 20 Dec 26 09:15 by SOLA Receved: 20 Dec 26 10:30\r\n"
         "Message-ID:<12_QB1SOL> Bulletin-ID:<BID9>\r\n"
         "To: ALL@QB1SOL.JPN\r\n"
         "From: QA1ABC@QB1SOL\r\n"
         "Subject: Hi\r\n"
         "Path:QB01AA!QB02AA!QB03AA!QB04AA!QB05AA!QB06AA!QB07AA!QB08AA!QB09AA!QB10AA..\r\n"
         "Body\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTHWORD = "JPN.ASIA ";
        put("MSG2/TEMP0", c.temp);
        DIRFILE r = record();
        r.MAILBID = "BID9";
        r.LOCATION = ".JPN";
        r.ODATE = "261220";
        r.OTIME = "0915";
        r.RDATE = "261220";
        r.RTIME = "1030";
        PUTMAILFILE(path("MSG2/TEMP0"), path("MSG2/12"), r, c.fwdmode);
        EXPECT_EQ(get("MSG2/12"), c.file);
        EXPECT_FALSE(exists("MSG2/TEMP0"));
    }
}

TEST_F(MessageText, PlainLayoutMovesTheFile) {
    put("MSG2/TEMP0", "From: x\r\nText\r\n");
    // PMB is not set here, so the record adds nothing: "From: x" survives although the record
    // names QA1ABC.
    PUTMAILFILE(path("MSG2/TEMP0"), path("MSG2/12"), record(), false);
    EXPECT_EQ(get("MSG2/12"), "From: x\r\nText\r\n");
    EXPECT_FALSE(exists("MSG2/TEMP0"));
}

}  // namespace
}  // namespace sola
