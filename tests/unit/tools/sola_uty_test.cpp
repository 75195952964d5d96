// The registration tool's readings: the DAT line of CONFIG.BBS, the
// callsign of an answer, the first number of SOLA.NUM, and FWD.NUM records.
#include "tools/partners/sola_uty.h"

#include <gtest/gtest.h>

#include <string>

#include "scratch.h"

namespace sola::uty {
namespace {

TEST(UtyConfig, TheFirstDatLineGivesTheDirectoryInUpperCase) {
    struct Case {
        const char* line;
        bool dat;
        const char* value;
    } const cases[] = {
        {"DAT B:\\BBS\\DAT\\", true, "B:\\BBS\\DAT\\"},
        {"dat b:\\bbs\\dat\\", true, "B:\\BBS\\DAT\\"},  // lines are upper-cased
        {"DAT\t\tdat/", true, "DAT/"},                   // blanks and tabs before the value go
        {"DAT  dat/", true, "DAT/"},
        {"DATA x/", true, "X/"},    // only the first three characters are compared
        {"DAT a\tb/", true, "B/"},  // a tab is the separator before a blank
        {"DAT", true, ""},          // no separator: no directory
        {" DAT dat/", false, ""},
        {"MSG msg/", false, ""},
    };
    for (const Case& c : cases) {
        std::string value = "unchanged";
        EXPECT_EQ(DATLINE(c.line, value), c.dat) << c.line;
        if (c.dat) {
            EXPECT_EQ(value, c.value) << c.line;
        }
    }
}

TEST(UtyAnswer, TheRecordTakesTheCallsignWithoutBlanksOrSsid) {
    struct Case {
        const char* answer;
        const char* call;
    } const cases[] = {
        {"QA1ABC", "QA1ABC"}, {"  QA1AB", "QA1AB"}, {"QA1AB ", "QA1AB"}, {"QA1-12", "QA1"},
        {" Q B-1", "Q B"},    {"      ", ""},       {"-1", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CLEANCALL(c.answer), c.call) << c.answer;
}

TEST(UtySolaNum, TheFirstNumberOfTheFile) {
    struct Case {
        const char* text;
        bool ok;
        std::int32_t value;
    } const cases[] = {
        {"    3\r\n", true, 3},  // as the server writes it
        {"123", true, 123},      // as the set-number command writes it
        {"\r\n  42 7\r\n", true, 42}, {"99999", true, 99999}, {"", false, 0}, {"abc", false, 0},
        {"100000", false, 0},  // wider than the 5 positions of NUM
    };
    for (const Case& c : cases) {
        std::int32_t v = -1;
        EXPECT_EQ(FIRSTNUMBER(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

class UtyFile : public sola::testing::ToolScratchDir {};

TEST_F(UtyFile, ReadsEveryWholeRecordInFileOrder) {
    put("FWD.NUM", std::string("\x06QA1ABC\x05  123\x03QA2ZZZ\x03"
                               "45699",
                               26) +
                       "\x06QA3");
    const auto records = READFWDNUM(path("fwd.num"));  // found without regard to case
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].CALL, "QA1ABC");
    EXPECT_EQ(records[0].NUM, "  123");
    EXPECT_EQ(records[1].CALL, "QA2");
    EXPECT_EQ(records[1].NUM, "456");
    EXPECT_TRUE(READFWDNUM(path("missing.num")).empty());
}

}  // namespace
}  // namespace sola::uty
