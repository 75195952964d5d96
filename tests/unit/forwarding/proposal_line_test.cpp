// The proposal line as it goes on the air and as the receiving side reads
// it back into a record.
#include "server/forwarding/proposal_line.h"

#include <gtest/gtest.h>

#include "server/messages/bid_store.h"

namespace sola {
namespace {

DIRFILE message(char board, const char* from, const char* tobbs, const char* location,
                const char* to, const char* bid, const char* size) {
    DIRFILE r;
    r.SETBOARD = board;
    r.FROMCALL = from;
    r.TOBBS = tobbs;
    r.LOCATION = location;
    r.TOCALL = to;
    r.MAILBID = bid;
    r.SIZE = size;
    return r;
}

TEST(ProposalLine, Written) {
    const struct {
        DIRFILE record;
        const char* line;
    } cases[] = {
        {message('B', "QA1ABC", "JPN", "", "ALL", "123_QB1SOL", " 1234"),
         "FB B QA1ABC JPN ALL 123_QB1SOL 1234"},
        // Any board but P is offered as a bulletin.
        {message('K', "QA1ABC", "JPN", "", "ALL", "9_QB1SOL", "   12"),
         "FB B QA1ABC JPN ALL 9_QB1SOL 12"},
        {message('P', "QA1ABC", "QZ1BBS", ".TOK.JPN.AS", "QB2XYZ", "77_QB1SOL", "  300"),
         "FB P QA1ABC QZ1BBS.TOK.JPN.AS QB2XYZ 77_QB1SOL 300"},
        // Every field at its widest: the record's limits keep the line
        // within 66 characters.
        {message('P', "QA1ABC", "QZ1BBS", ".KANAGAWA.JPN.ASIA.XY", "QB2XYZ", "ABCDEFGHIJKLM",
                 "99999"),
         "FB P QA1ABC QZ1BBS.KANAGAWA.JPN.ASIA.X QB2XYZ ABCDEFGHIJKL 99999"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PROPOSALLINE(c.record), c.line);
        EXPECT_LE(PROPOSALLINE(c.record).size(), PROPOSALMAX);
    }
    // A message filed without an identifier is offered under its default
    // one, never with an empty field.
    DIRFILE bare = message('B', "QA1ABC", "JPN", "", "ALL", "", "   12");
    bare.MAILNUMBER = "31";
    EXPECT_EQ(PROPOSALLINE(bare), "FB B QA1ABC JPN ALL " + BIDDEFAULT("31") + " 12");
}

TEST(ProposalLine, Read) {
    DEFBOARD = 'G';
    const struct {
        const char* line;
        char board;
        const char* from;
        const char* tobbs;
        const char* location;
        const char* to;
        const char* bid;
        const char* size;
    } cases[] = {
        {"FB B QA1ABC JPN ALL 123_QB1SOL 1234", 'G', "QA1ABC", "JPN", "", "ALL", "123_QB1SOL",
         "1234"},
        // A bulletin drops the part of its destination from the dot on;
        // private mail keeps it as its location.
        {"FB B QA1ABC QZ1BBS.TOK.JPN ALL 5_QZ1BBS 10", 'G', "QA1ABC", "QZ1BBS", "", "ALL",
         "5_QZ1BBS", "10"},
        {"FB P QA1ABC QZ1BBS.TOK.JPN QB2XYZ 5_QZ1BBS 10", 'P', "QA1ABC", "QZ1BBS", ".TOK.JPN",
         "QB2XYZ", "5_QZ1BBS", "10"},
        // Fields longer than their record fields are cut.
        {"FB P QA1ABCDE QZ1BBSXY.A QB2XYZW 1234567890ABCDEF 12", 'P', "QA1ABC", "QZ1BBS", ".A",
         "QB2XYZ", "1234567890AB", "12"},
        // Kind is P by its first letter only; anything else is a bulletin.
        {"FB PX QA1ABC JPN ALL 1_X 1", 'P', "QA1ABC", "JPN", "", "ALL", "1_X", "1"},
        {"FB Q QA1ABC JPN ALL 1_X 1", 'G', "QA1ABC", "JPN", "", "ALL", "1_X", "1"},
        // A short line leaves the missing fields empty, and no size reads "-1".
        {"FB B QA1ABC JPN", 'G', "QA1ABC", "JPN", "", "", "", "-1"},
        {"FB B QA1ABC JPN ALL  12", 'G', "QA1ABC", "JPN", "", "ALL", "", "12"},
        // A size that does not fit the field is the largest that does, not
        // its first five digits.
        {"FB B QA1ABC JPN ALL 1_X 21167012", 'G', "QA1ABC", "JPN", "", "ALL", "1_X", "99999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        DIRFILE r;
        r.LOCATION = "stale";
        r.SUBJECT = "kept";
        PARSEPROPOSAL(c.line, r);
        EXPECT_EQ(r.SETBOARD, c.board);
        EXPECT_EQ(r.FROMCALL, c.from);
        EXPECT_EQ(r.TOBBS, c.tobbs);
        EXPECT_EQ(r.LOCATION, c.location);
        EXPECT_EQ(r.TOCALL, c.to);
        EXPECT_EQ(r.MAILBID, c.bid);
        EXPECT_EQ(r.SIZE, c.size);
        EXPECT_EQ(r.SUBJECT, "kept");
    }
    DEFBOARD = 'B';
}

TEST(ProposalLine, KindOfALine) {
    const struct {
        const char* line;
        PROPOSALKIND kind;
    } cases[] = {
        {"F>", PROPOSALKIND::ENDOFBLOCK},
        {"FF", PROPOSALKIND::NOMORE},
        {"FQ", PROPOSALKIND::QUIT},
        {"FB B X Y Z 1 1", PROPOSALKIND::PROPOSAL},
        {"FA whatever", PROPOSALKIND::PROPOSAL},
        {"F", PROPOSALKIND::PROPOSAL},
    };
    for (const auto& c : cases) EXPECT_EQ(PROPOSALKINDOF(c.line), c.kind) << c.line;
}

}  // namespace
}  // namespace sola
