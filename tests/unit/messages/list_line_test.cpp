// The list line's fixed columns and the L argument forms.
#include "server/messages/list_line.h"

#include <gtest/gtest.h>

#include "common/soladef.h"
#include "server/messages/index_state.h"
#include "server/messages/listing.h"

namespace sola {
namespace {

// Builds one complete record and checks the line that LISTTEXT makes of it, column by column; the
// later tests feed LISTPARSE the argument of the L command. Rows of the tables change one thing in
// the sample, so a difference in the line points at one rule. Columns 1 to 36 run up to the @BBS
// callsign, date and time take 39 to 47, and the title starts at 49. The tests need INITSOLADEF
// and BBS_CALL because the state column compares the destination with this BBS.
DIRFILE sample() {
    DIRFILE r;
    r.MAILNUMBER = "123";
    r.SETBOARD = 'B';
    r.SIZE = "  456";
    r.TOCALL = "ALL";
    r.FROMCALL = "QA1ABC";
    r.TOBBS = "JPN";
    r.RDATE = "261220";
    r.RTIME = "0930";
    r.SUBJECT = "Hello";
    r.FWDFLAG = true;
    r.DUSE = true;
    return r;
}

TEST(ListLine, Columns) {
    INITSOLADEF();
    BBS_CALL = "QB1SOL";
    //                 1234567890123456789012345678901234567890123456789
    const std::string line = "  123 B$    456 ALL    QA1ABC JPN     1220/0930 Hello";
    // The date column drops the year: 261220 and 0930 give 1220/0930. The $ marks a message that
    // is still to be forwarded.
    EXPECT_EQ(LISTTEXT(sample()), line);
    EXPECT_EQ(std::string(LISTHEADING), " Msg# Stat Size  To     From   @BBS   Date/Time Title");
}

TEST(ListLine, StateColumnsAndCallsigns) {
    // The second state letter is H for held, F for forwarded, $ for waiting and blank when there
    // is nothing to forward. The third is K or Y, and K wins when a message is both killed and
    // read. In a callsign column every other character becomes a blank and keeps its place, so
    // "qa#1B" prints as three blanks and 1B.
    const struct {
        const char* name;
        void (*change)(DIRFILE&);
        const char* head;  // columns 1 to 36
    } cases[] = {
        {"this BBS as destination is held and not shown", [](DIRFILE& r) { r.TOBBS = "QB1SOL"; },
         "  123 BH    456 ALL    QA1ABC       "},
        {"destination already in the path is held", [](DIRFILE& r) { r.FWDPATH = "QB2XYZJPN"; },
         "  123 BH    456 ALL    QA1ABC JPN   "},
        {"the hold mark", [](DIRFILE& r) { r.SMARK1 = 1; }, "  123 BH    456 ALL    QA1ABC JPN   "},
        {"forwarded", [](DIRFILE& r) { r.FWDPATH = "QB2XYZf"; },
         "  123 BF    456 ALL    QA1ABC JPN   "},
        {"nothing to forward", [](DIRFILE& r) { r.FWDFLAG = false; },
         "  123 B     456 ALL    QA1ABC JPN   "},
        {"killed before read", [](DIRFILE& r) { r.KILLFLAG = r.READFLAG = true; },
         "  123 B$K   456 ALL    QA1ABC JPN   "},
        {"read", [](DIRFILE& r) { r.READFLAG = true; }, "  123 B$Y   456 ALL    QA1ABC JPN   "},
        {"only digits and capitals in callsign columns", [](DIRFILE& r) { r.TOCALL = "qa#1B"; },
         "  123 B$    456    1B  QA1ABC JPN   "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        INITSOLADEF();
        BBS_CALL = "QB1SOL";
        DIRFILE r = sample();
        c.change(r);
        // Cutting at 36 leaves date and title out of the comparison.
        EXPECT_EQ(LISTTEXT(r).substr(0, 36), c.head);
    }
}

TEST(ListLine, SubjectCutAtThirtyBytesWithoutSplittingACharacter) {
    INITSOLADEF();
    // Both bytes lie in the lead-byte range of Shift JIS, so byte 30 alone does not tell whether a
    // character starts or ends there. The cut has to walk the subject from its start. In the last
    // row 1 + 2 + 26 bytes make 29, the next character would take bytes 30 and 31, and it is
    // dropped whole.
    const std::string kanji = "\x88\x9F";  // one two-byte character
    const struct {
        const char* name;
        std::string subject;
        std::string shown;
    } cases[] = {
        {"short", "abc", "abc"},
        {"exactly 30", std::string(30, 'x'), std::string(30, 'x')},
        {"longer ASCII", std::string(40, 'x'), std::string(30, 'x')},
        {"a lead byte at byte 30", std::string(29, 'x') + kanji + "y", std::string(29, 'x')},
        // Its second byte has a lead-byte value, but it is no lead byte.
        {"a character ending at byte 30", std::string(28, 'x') + kanji + "y",
         std::string(28, 'x') + kanji},
        {"a character at byte 30 after others", "x" + kanji + std::string(26, 'x') + kanji + "y",
         "x" + kanji + std::string(26, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DIRFILE r = sample();
        r.SUBJECT = c.subject;
        EXPECT_EQ(LISTTEXT(r).substr(48), c.shown);
    }
}

TEST(ListArgs, Forms) {
    // An argument that starts with a blank holds a range, filters or nothing; one that starts with
    // a letter names a board or a count. The two numbers of a range may come in either order, and
    // the larger becomes the upper one. A filter key needs a blank after it, so "<QA1ABC" is
    // refused. After a count a stray word is passed over, but a second number is refused.
    const struct {
        const char* arg;
        bool ok;
        LISTFORM form;
        int a, b;  // board letter or count, or the range
        std::size_t filters;
    } cases[] = {
        {" ", true, LISTFORM::NEW, 0, 0, 0},
        {"a", true, LISTFORM::BOARD, 'A', 0, 0},
        {"P", true, LISTFORM::PRIVATE, 0, 0, 0},
        {"L 5", true, LISTFORM::COUNT, 5, 0, 0},
        {"l 5 > all", true, LISTFORM::COUNT, 5, 0, 1},
        {"L 5 X > ALL", true, LISTFORM::COUNT, 5, 0, 1},
        {" 120 100", true, LISTFORM::RANGE, 120, 100, 0},
        {" 100 120", true, LISTFORM::RANGE, 120, 100, 0},
        {" 1500 200 < QA1ABC ! qst", true, LISTFORM::RANGE, 1500, 200, 2},
        {" > ALL ! QST", true, LISTFORM::NEW, 0, 0, 2},
        {" $ BID1 @ JPN", true, LISTFORM::NEW, 0, 0, 2},
        {" <QA1ABC", false, LISTFORM::NEW, 0, 0, 0},
        {"<QA1ABC", false, LISTFORM::NEW, 0, 0, 0},
        {" 120", false, LISTFORM::NEW, 0, 0, 0},
        {" 120 X", false, LISTFORM::NEW, 0, 0, 0},
        {" 120 1X", false, LISTFORM::NEW, 0, 0, 0},
        {"L", false, LISTFORM::NEW, 0, 0, 0},
        {"L5", false, LISTFORM::NEW, 0, 0, 0},
        {"L 5 6", false, LISTFORM::NEW, 0, 0, 0},
        {"L 0", false, LISTFORM::NEW, 0, 0, 0},
        {"L X", false, LISTFORM::NEW, 0, 0, 0},
        {"5", false, LISTFORM::NEW, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.arg + "\"");
        INITSOLADEF();
        // With 1 as the lowest live number the lower bounds in the table stay as typed; the next
        // test covers raising them.
        MINIMAMNUMBER = 1;
        LISTARGS args;
        ASSERT_EQ(LISTPARSE(c.arg, args), c.ok);
        // For a refused argument the remaining columns of the row are only fillers and are not
        // compared.
        if (!c.ok) continue;
        EXPECT_EQ(args.form, c.form);
        EXPECT_EQ(args.filters.size(), c.filters);
        if (c.form == LISTFORM::BOARD) {
            EXPECT_EQ(args.board, c.a);
        }
        if (c.form == LISTFORM::COUNT) {
            EXPECT_EQ(args.count, c.a);
        }
        if (c.form == LISTFORM::RANGE) {
            EXPECT_EQ(args.upper, c.a);
            EXPECT_EQ(args.lower, c.b);
        }
    }
}

TEST(ListArgs, FilterWordsAndTheLowestNumber) {
    INITSOLADEF();
    MINIMAMNUMBER = 150;
    LISTARGS args;
    // Extra blanks before a word are skipped, the 19 letters are cut to 16, and "more" is dropped
    // because a filter takes one word. Both words come back in capitals.
    ASSERT_TRUE(LISTPARSE(" 200 100 !   abcdefghijklmnopqrs more > all", args));
    EXPECT_EQ(args.lower, 150) << "raised to the lowest live number";
    ASSERT_EQ(args.filters.size(), 2u);
    EXPECT_EQ(args.filters[0].key, '!');
    EXPECT_EQ(args.filters[0].word, "ABCDEFGHIJKLMNOP") << "one word, 16 characters";
    EXPECT_EQ(args.filters[1].key, '>');
    EXPECT_EQ(args.filters[1].word, "ALL");
}

}  // namespace
}  // namespace sola
