// The console's copy of a message into a file: the default name made from
// the identifier (which comes from the air), the bytes written, appending,
// and the console lines for what went wrong.
#include "server/messages/export.h"

#include <gtest/gtest.h>

#include "common/console.h"
#include "common/texts.h"
#include "installation.h"
#include "platform/console/screen_model.h"
#include "server/messages/reading.h"

namespace sola {
namespace {

using testing::Installation;

// Checks first how EXPORTNAME settles the file name, then what EXPORTMAIL writes to disk and shows
// on the console. A name typed in full is kept; with only a directory, or nothing before the dot,
// the name comes from the identifier, stripped of path characters and fitted to eight characters
// and a three-character extension. The Export fixture stores one message file with a matching
// record, and the tests compare the copy byte for byte.
TEST(ExportName, TypedOrMadeFromTheIdentifier) {
    const struct {
        const char* typed;
        const char* bid;
        const char* name;
    } cases[] = {
        {"out/KEEP.TXT", "ABC", "out/KEEP.TXT"},
        {"KEEP", "ABC", "KEEP"},
        {"out/", "ABC.DEF", "out/ABC.DEF"},
        {"out/", "123_QB1SOL", "out/123_QB1S.OL"},
        {"out/", "LONGNA.EXTRA", "out/LONGNA.EXT"},
        {"out/", "LONGNAMEX.EXTRA", "out/LONGNAME.EX"},  // the identifier holds 12
        {"out/.TXT", "SHORT", "out/SHORT"},
        {"A:\\EXP\\", "SHORT", "A:\\EXP\\SHORT"},
        {"out/", "../../etc/pw", "out/etcpw"},
        {"out/", ".HIDDEN", "out/HIDDEN"},
        {"out/", "AB..CD", "out/AB.CD"},
        {"out/", "..", "out/_"},
        {"out/", "A\\B:C*D", "out/ABCD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + c.bid);
        DIRFILE r;
        // The field cuts the identifier to 12 characters before a name is made: LONGNAMEX.EXTRA
        // arrives as LONGNAMEX.EX and becomes LONGNAME.EX. From "../../etc/pw" the slashes and
        // leading dots go, which leaves etcpw, and ".." leaves nothing, so "_" stands in.
        r.MAILBID = c.bid;
        EXPECT_EQ(EXPORTNAME(c.typed, r), c.name);
    }
}

class Export : public Installation {
  protected:
    void SetUp() override {
        Installation::SetUp();
        CONSOLEINIT(ConsoleMode::Memory);
        CLRSCR();
        put("MSG3/3", "From: QA1ABC@QB1SOL\r\nText\r\n");
        r_.MAILNUMBER = "3";
        r_.MAILBID = "BID3";
        r_.TOCALL = "ALL";
        r_.FROMCALL = "QA1ABC";
        r_.FROMBBS = "QB1SOL";
        r_.ODATE = "261220";
        r_.OTIME = "0900";
        r_.RDATE = "261220";
        r_.RTIME = "0915";
        r_.SUBJECT = "Hi";
        r_.SIZE = "   27";
        // The path must point at the file written above, as the text is read from there and not
        // from the record. The size agrees with it: 21 bytes for the From line and 6 for the text
        // make 27.
        r_.FILEPATH = path("MSG3/3");
    }
    bool shown(const std::string& text) {
        for (int y = 1; y <= 25; ++y)
            if (console_model().row_bytes(console_model().shown(), y).find(text) !=
                std::string::npos)
                return true;
        return false;
    }
    DIRFILE r_;
};

// The fixture leaves TOBBS unset, yet the To line names QB1SOL, so an empty destination does not
// print as a bare "ALL@".
const char* HEADER =
    "Posted: 20 Dec 26 09:00  Receved: 20 Dec 26 09:15\r\n"
    "Message-ID <3_QB1SOL>  Bulletin-ID <BID3>\r\n"
    "To  : ALL@QB1SOL\r\n"
    "From: QA1ABC@QB1SOL\r\n"
    "Subject: Hi\r\n";

TEST_F(Export, WritesThenAppends) {
    EXPORTMAIL(r_, path("copy.txt"));
    const std::string once = std::string(HEADER) + "From: QA1ABC@QB1SOL\r\nText\r\n";
    EXPECT_EQ(get("copy.txt"), once);
    EXPORTMAIL(r_, path("copy.txt"));
    // The header is written again with each copy, so the second export doubles the file exactly.
    EXPECT_EQ(get("copy.txt"), once + once);
    EXPECT_TRUE(shown(TEXT(T::EXPORT_APPENDING)));
}

TEST_F(Export, MissingSourceAndMissingDirectory) {
    EXPORTMAIL(r_, path("nodir/copy.txt"));
    EXPECT_TRUE(shown(TEXT(T::EXPORT_NOT_READY)));
    // A missing directory is reported and not created.
    EXPECT_FALSE(exists("nodir"));

    r_.FILEPATH = path("MSG3/gone");
    EXPORTMAIL(r_, path("copy.txt"));
    EXPECT_TRUE(shown(TEXT(T::EXPORT_NO_SOURCE)));
    // A missing source must not leave an empty copy behind.
    EXPECT_FALSE(exists("copy.txt"));
}

}  // namespace
}  // namespace sola
