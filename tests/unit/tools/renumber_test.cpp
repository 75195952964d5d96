// The renumber tool's compaction and run on directories laid out by hand:
// which records stay, which numbers they get, what SOLA.NUM then holds, and
// what the running display shows where.
#include "tools/renumber/renumber.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/texts.h"
#include "platform/console/screen_model.h"
#include "scratch.h"

namespace sola::renumber {
namespace {

using sola::testing::number_at;
using sola::testing::rawrecord;

class Renumber : public sola::testing::ToolScratchDir {
  protected:
    // Compacts, then renumbers as the main program does for the method.
    void run(char job, const std::string& first = "") {
        SETUPDIR();
        MINNUMBER = std::to_string(MINIMAMNUMBER);
        MAXNUMBER = std::to_string(MAXIMAMNUMBER);
        RENUMBER(job, job == '1' ? first : job == '3' ? MAXNUMBER.str() : MINNUMBER.str());
    }
    std::vector<std::string> numbers() const {
        const std::string d = get("SOLA.DIR");
        std::vector<std::string> out;
        for (std::size_t i = 0; i < d.size() / 280; ++i) out.push_back(number_at(d, i));
        return out;
    }
};

TEST_F(Renumber, CompactionDropsFreeSlotsButAlwaysKeepsTheFirstRecord) {
    const std::string old = rawrecord("7", false) + rawrecord("10") + rawrecord("11", false) +
                            rawrecord("12", true, true) + rawrecord("15");
    put("SOLA.DIR", old);
    SETUPDIR();
    EXPECT_EQ(get("SOLA.DIR"), rawrecord("7", false) + rawrecord("10") +
                                   rawrecord("12", true, true) + rawrecord("15"));
    EXPECT_EQ(get("SOLA.$$$"), old);
    EXPECT_EQ(ALIVEMSG, 4);
    // The free first record seeds the range; the killed 12 does not widen it.
    EXPECT_EQ(MINIMAMNUMBER, 7);
    EXPECT_EQ(MAXIMAMNUMBER, 15);
    EXPECT_EQ(GETSEEKNUMBER("12"), 2);
    EXPECT_EQ(GETSEEKNUMBER("11"), -1);
}

TEST_F(Renumber, RecordsInUseAreRenumberedWhetherKilledOrNot) {
    // 12 is killed but still in use: it lies in the range and takes a number.
    // The free first record 9 seeds the range and is renumbered too.
    put("SOLA.DIR",
        rawrecord("9", false) + rawrecord("10") + rawrecord("12", true, true) + rawrecord("15"));
    run('2');
    EXPECT_EQ(numbers(), (std::vector<std::string>{"9", "10", "11", "12"}));
    EXPECT_EQ(get("SOLA.NUM"), "13");
}

TEST_F(Renumber, OnlyTheLaterOfTwoEqualNumbersIsRenumbered) {
    put("SOLA.DIR", rawrecord("10") + rawrecord("20") + rawrecord("20") + rawrecord("30"));
    run('2');
    EXPECT_EQ(numbers(), (std::vector<std::string>{"10", "20", "11", "12"}));
}

TEST_F(Renumber, OnlyTheNumberFieldChanges) {
    put("SOLA.DIR", rawrecord("10") + rawrecord("15"));
    run('1', "100");
    std::string want = rawrecord("10") + rawrecord("15");
    want.replace(0, 4,
                 std::string("\x03"
                             "100",
                             4));
    want.replace(280, 4,
                 std::string("\x03"
                             "101",
                             4));
    EXPECT_EQ(get("SOLA.DIR"), want);  // subject and file path keep the old number
    EXPECT_EQ(get("SOLA.NUM"), "102");
}

TEST_F(Renumber, ARunUpToTheTopNumberEndsAndTheCounterWraps) {
    // Stepping 99999 as text gives 10000, which would start the run again.
    put("SOLA.DIR", rawrecord("99990") + rawrecord("99999"));
    run('2');
    EXPECT_EQ(numbers(), (std::vector<std::string>{"99990", "99991"}));
    EXPECT_EQ(get("SOLA.NUM"), "99992");

    put("SOLA.DIR", rawrecord("99990") + rawrecord("99999"));
    run('3');
    EXPECT_EQ(numbers(), (std::vector<std::string>{"99998", "99999"}));
    EXPECT_EQ(get("SOLA.NUM"), "1");
}

TEST_F(Renumber, WithoutSolaDirNothingIsLoadedAndAnOldBackupStays) {
    put("SOLA.$$$", rawrecord("5"));
    SETUPDIR();
    EXPECT_FALSE(DIRLOADED);
    EXPECT_EQ(ALIVEMSG, 0);
    EXPECT_EQ(MINIMAMNUMBER, 0);
    EXPECT_EQ(MAXIMAMNUMBER, 0);
    EXPECT_EQ(get("SOLA.$$$"), rawrecord("5"));
    EXPECT_FALSE(exists("SOLA.DIR"));
}

TEST_F(Renumber, ATruncatedLastRecordIsNoRecordButStaysInTheBackup) {
    const std::string old = rawrecord("10") + rawrecord("12").substr(0, 100);
    put("SOLA.DIR", old);
    SETUPDIR();
    EXPECT_EQ(get("SOLA.DIR"), rawrecord("10"));
    EXPECT_EQ(get("SOLA.$$$"), old);
}

TEST_F(Renumber, TheRunningDisplayShowsOldAndNewNumbersInPlace) {
    put("SOLA.DIR", rawrecord("10") + rawrecord("12"));
    run('2');
    const auto& m = console_model();
    const int bank = m.shown();
    EXPECT_EQ(m.row_bytes(bank, 3, 11, 22), TEXT(T::RENUM_OLD) + "   12");
    EXPECT_EQ(m.row_bytes(bank, 4, 11, 22), TEXT(T::RENUM_NEW) + "   11");
    EXPECT_FALSE(m.cursor_visible());
}

TEST(RenumberConfig, OnlyTheExactDatKeyBeforeABlankOrTabCounts) {
    struct Case {
        const char* line;
        const char* path;
    } const cases[] = {
        {"DAT B:\\BBS\\DAT\\", "B:\\BBS\\DAT\\"},
        {"DAT\t \tdat/", "dat/"},
        {"DAT\tdat/ ", "dat/ "},  // trailing blanks are part of the value
        {"dat dat/", ""},         // the key is compared as written
        {"DATA dat/", ""},
        {";DAT dat/", ""},  // no comments: the key is ";DAT"
        {"DAT", ""},        // no separator: skipped
    };
    for (const Case& c : cases) {
        PATH_DAT.clear();
        CONFIGLINE(c.line);
        EXPECT_EQ(PATH_DAT, c.path) << c.line;
    }
}

}  // namespace
}  // namespace sola::renumber
