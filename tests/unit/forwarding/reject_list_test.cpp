// The reject (sola.rej) and accept (sola.nec) lists on proposals of every
// entry kind, the first line of the file included.
#include "server/forwarding/reject_list.h"

#include <gtest/gtest.h>

#include "messages/installation.h"

namespace sola {
namespace {

DIRFILE proposal(const char* tobbs, const char* to, const char* from, const char* size) {
    DIRFILE p;
    p.TOBBS = tobbs;
    p.TOCALL = to;
    p.FROMCALL = from;
    p.SIZE = size;
    return p;
}

class RejectList : public testing::Installation {};

TEST_F(RejectList, EntriesInBothModes) {
    // The list file's lines; the kind letter and value are upper-cased.
    const char* list = "b qz1bbs\r\nT QA1XYZ\nF QC3FRM\r\nS 5000\r\nX IGNORE\r\n";
    const struct {
        const char* name;
        DIRFILE p;
        bool rej;  // passes sola.rej
        bool nec;  // passes sola.nec
    } cases[] = {
        {"B on the first line", proposal("QZ1BBS", "ALL", "QA1ABC", "100"), false, true},
        {"T", proposal("QB1SOL", "QA1XYZ", "QA1ABC", "100"), false, true},
        {"F", proposal("QB1SOL", "ALL", "QC3FRM", "100"), false, true},
        {"S above the limit", proposal("QB1SOL", "ALL", "QA1ABC", "5001"), false, false},
        {"S at the limit", proposal("QB1SOL", "ALL", "QA1ABC", "5000"), true, true},
        {"S with leading blanks", proposal("QB1SOL", "ALL", "QA1ABC", " 6000"), false, false},
        {"nothing matches", proposal("QB1SOL", "ALL", "QA1ABC", "100000"), false, false},
    };
    // "nothing matches" still hits S in sola.rej (too large) and misses in sola.nec.
    for (const char* file : {"sola.rej", "sola.nec"}) {
        std::filesystem::remove(path("sola.rej"));
        std::filesystem::remove(path("sola.nec"));
        put(file, list);
        LOADREJECT();
        const bool nec = std::string_view(file) == "sola.nec";
        EXPECT_EQ(REJECTMODE, nec ? 2 : 1);
        for (const auto& c : cases)
            EXPECT_EQ(REJECTCHECK(c.p), nec ? c.nec : c.rej) << file << ": " << c.name;
    }
}

TEST_F(RejectList, ModeFromWhichFilesExist) {
    LOADREJECT();
    EXPECT_EQ(REJECTMODE, 0);
    EXPECT_TRUE(REJECTCHECK(proposal("QZ1BBS", "ALL", "QA1ABC", "1")));
    put("sola.rej", "B QZ1BBS\r\n");
    put("SOLA.NEC", "");  // found without regard to case; it wins, and takes nothing
    LOADREJECT();
    EXPECT_EQ(REJECTMODE, 2);
    EXPECT_FALSE(REJECTCHECK(proposal("QZ1BBS", "ALL", "QA1ABC", "1")));
}

}  // namespace
}  // namespace sola
