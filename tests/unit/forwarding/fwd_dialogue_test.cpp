// The send line of one message as each kind of partner gets it: the kind
// letter, the " @ " part and the identifier part only for batch partners,
// the identifier only when an address is no callsign, and the cut at 60.
#include "server/forwarding/fwd_dialogue.h"

#include <gtest/gtest.h>

#include <string>

namespace sola {
namespace {

TEST(SendLine, Forms) {
    const struct {
        const char* name;
        char board;
        const char* to;
        const char* tobbs;
        const char* location;
        bool fbb;
        std::string line;
        bool dollar;
        const char* bid = "12_QA9BBS";
    } cases[] = {
        {"mode M: addressee and sender only", 'B', "ALL", "JPN", "", false, "SB ALL < QA2ABC",
         false},
        {"mode M private", 'P', "QB3USR", "QB2XYZ", ".TOK", false, "SP QB3USR < QA2ABC", false},
        {"batch partner, both callsigns", 'P', "QB3USR", "QB2XYZ", ".TOK.JPN", true,
         "SP QB3USR @ QB2XYZ.TOK.JPN < QA2ABC", false},
        {"batch partner, the addressee is no callsign", 'B', "ALL", "QB2XYZ", "", true,
         "SB ALL @ QB2XYZ < QA2ABC $12_QA9BBS", true},
        {"batch partner, the BBS is no callsign", 'B', "QB3USR", "JPN", "", true,
         "SB QB3USR @ JPN < QA2ABC $12_QA9BBS", true},
        // The longest line there can be: 61 bytes with a 12-byte identifier.
        {"cut at 60", 'B', "QB3USR", "JPNXYZ", ".ABCDEFGHIJKLMNOPQRS", true,
         "SB QB3USR @ JPNXYZ.ABCDEFGHIJKLMNOPQRS < QA2ABC $12_QA9BBSXY", true, "12_QA9BBSXYZ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DIRFILE d;
        d.SETBOARD = c.board;
        d.TOCALL = c.to;
        d.TOBBS = c.tobbs;
        d.LOCATION = c.location;
        d.FROMCALL = "QA2ABC";
        d.MAILBID = c.bid;
        FWDPARTNER p;
        p.FBBMODE = c.fbb;
        bool dollar = !c.dollar;
        EXPECT_EQ(FWDSENDLINE(d, p, dollar), c.line);
        EXPECT_EQ(dollar, c.dollar);
    }
}

}  // namespace
}  // namespace sola
