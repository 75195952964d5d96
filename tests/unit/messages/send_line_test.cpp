// The S line's parts as a posting stores them.
#include "server/messages/send_line.h"

#include <gtest/gtest.h>

#include "common/soladef.h"

namespace sola {
namespace {

// Checks how SPLITSEND takes an S line apart into a DIRFILE. The addressee follows the type
// letter, and the keywords @, < and $ may come in any order after it. Parts that are missing or
// implausible fall back to this BBS and to the caller, and the result says whether the line asks
// for an upload, whose file name UPLOADNAME then extracts.
TEST(SendLine, PartsGoToTheirFields) {
    const struct {
        const char* name;
        const char* line;
        const char* to;
        const char* tobbs;
        const char* location;
        const char* from;  // empty: the caller
        bool upload;
    } cases[] = {
        {"every part of a bulletin", "B ALL @ JPN < QA2XYZ $ BID123", "ALL", "JPN", "", "QA2XYZ",
         false},
        {"parts in another order", "B ALL $ BID1 < QA2XYZ @ JPN", "ALL", "JPN", "", "QA2XYZ",
         false},
        {"private mail splits a dotted BBS", "P QA1ABC @ QB2XYZ.JPN.ASIA", "QA1ABC", "QB2XYZ",
         ".JPN.ASIA", "", false},
        {"a bulletin keeps the dotted word, cut to 6", "B ALL @ QB2XYZ.JPN", "ALL", "QB2XYZ", "",
         "", false},
        {"no @ part: this BBS", "P QA1ABC", "QA1ABC", "QB1SOL", "", "", false},
        {"an implausible author is the caller", "B ALL < SOS", "ALL", "QB1SOL", "", "", false},
        {"a missing author word is the caller", "B ALL < ", "ALL", "QB1SOL", "", "", false},
        {"two blanks leave the addressee empty", "P  QA1ABC", "", "QB1SOL", "", "", false},
        {"the addressee is cut at @", "P QA1ABC@QB2XYZ", "QA1ABC", "QB1SOL", "", "", false},
        {"the addressee is cut to 6", "B JAPANESE", "JAPANE", "QB1SOL", "", "", false},
        {"blanks before the word after a keyword", "B ALL @   JPN", "ALL", "JPN", "", "", false},
        {"an upload", "B ALL << NOTE.TXT", "ALL", "QB1SOL", "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        INITSOLADEF();
        BBS_CALL = "QB1SOL";
        DIRFILE r;
        // SETBOARD has to be set before the split, as it decides what happens to a dotted BBS: for
        // P, QB2XYZ.JPN.ASIA becomes QB2XYZ and .JPN.ASIA, while for B the tail is dropped and
        // LOCATION stays empty.
        r.SETBOARD = c.line[0] == 'P' ? 'P' : 'B';
        EXPECT_EQ(SPLITSEND("QA9ME", c.line, r), c.upload);
        EXPECT_EQ(r.TOCALL.str(), c.to);
        EXPECT_EQ(r.TOBBS.str(), c.tobbs);
        EXPECT_EQ(r.LOCATION.str(), c.location);
        EXPECT_EQ(r.FROMCALL.str(), *c.from ? c.from : "QA9ME");
    }
}

TEST(SendLine, UploadName) {
    // Blanks on both sides of the name are trimmed.
    EXPECT_EQ(UPLOADNAME("B ALL <<   NOTE.TXT  "), "NOTE.TXT");
    EXPECT_EQ(UPLOADNAME("B ALL"), "");
}

}  // namespace
}  // namespace sola
