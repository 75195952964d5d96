// sola_dir_renumber driven as a sysop drives it: the menu answered on
// standard input, the compacted and renumbered SOLA.DIR checked against
// records laid out by hand, and SOLA.NUM as bare digits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/tools.h"
#include "tests/unit/tools/raw_record.h"

namespace sola::e2e {
namespace {

using sola::testing::number_at;
using sola::testing::rawrecord;

// The division drops an incomplete record at the end of the file.
std::vector<std::string> numbers(const std::string& dir) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < dir.size() / 280; ++i) out.push_back(number_at(dir, i));
    return out;
}

// Matches a whole line, not a part of one: the line break put before the output lets its first
// line match too, and the one after the text keeps "10" from matching "100".
bool shows(const ToolRun& r, const std::string& line) {
    return ("\n" + r.out).find("\n" + line + "\n") != std::string::npos;
}

// Live 10, 12 and 15 with a free slot between them.
struct Installation {
    TempDir dir;
    // Kept in memory as well as on disk, because the tool rewrites the file and the tests compare
    // its backup with these bytes.
    std::string old = rawrecord("10") + rawrecord("11", false) + rawrecord("12") + rawrecord("15");
    Installation() {
        dir.write("CONFIG.BBS", "NAME test\r\nDAT\tdat/\r\n");
        dir.write("dat/SOLA.DIR", old);
        dir.write("dat/SOLA.NUM", "   16\r\n");
    }
};

// Three live records remain after compaction. Method 2 counts up from the lowest, 10 to 12; method
// 3 ends at the highest, so it starts at 15 - 3 + 1 = 13; method 1 starts at the number typed.
// SOLA.NUM then holds the last number plus one. The answers also show that both a carriage return
// and a line feed end an input.
TEST(RenumberTool, TheThreeMethodsOnTenTwelveFifteen) {
    struct Case {
        const char* answers;
        const char* method_line;
        std::vector<std::string> numbers;
        const char* solanum;
    } const cases[] = {
        {"2\r", "  最小番号からの連番でリナンバーします。", {"10", "11", "12"}, "13"},
        {"3\n", "  最大番号までの連番でリナンバーします。", {"13", "14", "15"}, "16"},
        {"1\n100\n", "  任意の番号からの連番でリナンバーします。", {"100", "101", "102"}, "103"},
    };
    for (const Case& c : cases) {
        // A fresh installation for each case, since a run changes the numbers the next one would
        // start from.
        Installation inst;
        const ToolRun r = run_tool("sola_dir_renumber", inst.dir, {}, c.answers);
        EXPECT_EQ(r.code, 0) << c.answers << r.err;
        EXPECT_TRUE(shows(r, "dat/SOLA.DIR を読み込み中です。")) << r.out;
        EXPECT_TRUE(shows(r, "  現在の最小番号:   10")) << r.out;
        EXPECT_TRUE(shows(r, "        最大番号:   15")) << r.out;
        EXPECT_TRUE(shows(r, "  有効メッセージ:    3")) << r.out;
        EXPECT_TRUE(shows(r, c.method_line)) << r.out;
        EXPECT_TRUE(shows(r, "リナンバー終了しました。")) << r.out;
        EXPECT_EQ(numbers(inst.dir.read("dat/SOLA.DIR")), c.numbers) << c.answers;
        EXPECT_EQ(inst.dir.read("dat/SOLA.NUM"), c.solanum) << c.answers;
        // The backup is the directory from before the compaction, with the free slot still in it.
        EXPECT_EQ(inst.dir.read("dat/SOLA.$$$"), inst.old) << c.answers;
    }
}

// 0, an unused digit, a blank line and the end of input each leave the menu with exit code 0.
TEST(RenumberTool, ASetupMadeDirectoryKeepsItsFirstRecordAndAnyOtherAnswerEndsThere) {
    for (const char* answers : {"0\n", "9\n", "\n", ""}) {
        TempDir dir;
        dir.write("config.bbs", "DAT dat/\r\nMSG dat/\r\nBBS QB1SOL\r\n");
        ASSERT_EQ(run_tool("solsetup", dir).code, 0);
        // Taken before the tool runs, to compare with both the compacted file and the backup.
        const std::string seeded = dir.read("dat/SOLA.DIR");
        const ToolRun r = run_tool("sola_dir_renumber", dir, {}, answers);
        EXPECT_EQ(r.code, 0) << answers << r.err;
        EXPECT_TRUE(shows(r, "  現在の最小番号:    1")) << r.out;
        EXPECT_TRUE(shows(r, "        最大番号:    1")) << r.out;
        EXPECT_TRUE(shows(r, "  有効メッセージ:    1")) << r.out;
        // The compaction is done: the free second seed record is gone.
        EXPECT_EQ(dir.read("dat/SOLA.DIR"), seeded.substr(0, 280)) << answers;
        EXPECT_EQ(dir.read("dat/SOLA.$$$"), seeded) << answers;
        // Still padded and with its line end: without a chosen method the next number is not
        // rewritten as bare digits.
        EXPECT_EQ(dir.read("dat/SOLA.num"), "    3\r\n") << answers;
        EXPECT_FALSE(shows(r, "リナンバー終了しました。")) << r.out;
    }
}

// With three live records, 99997 gives 99997 to 99999, the last five-digit number; 99998 would
// need 100000.
TEST(RenumberTool, AFirstNumberThatIsNoNumberOrLeavesNoRoomChangesNoNumber) {
    for (const char* typed : {"abc", "0", "99998", ""}) {
        Installation inst;
        const ToolRun r =
            run_tool("sola_dir_renumber", inst.dir, {}, "1\n" + std::string(typed) + "\n");
        EXPECT_EQ(r.code, 1) << typed;
        EXPECT_TRUE(shows(r, "　初期番号は ? " + std::string(typed))) << r.out;
        EXPECT_TRUE(shows(r, "*** " + std::string(typed) + ": the first number must be 1 to 99997"))
            << r.out;
        // The compaction comes before the question, so the free 11 is gone even though the first
        // number was refused; the live records and SOLA.NUM keep their values.
        EXPECT_EQ(numbers(inst.dir.read("dat/SOLA.DIR")),
                  (std::vector<std::string>{"10", "12", "15"}));
        EXPECT_EQ(inst.dir.read("dat/SOLA.NUM"), "   16\r\n");
    }
}

// A missing configuration ends the run before the menu and before anything is written, so the
// directory stays empty.
TEST(RenumberTool, WithoutConfigOrDirectory) {
    TempDir none;
    const ToolRun r = run_tool("sola_dir_renumber", none, {}, "2\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "SOLA_DIR_RENUMBER ver 2.2\n\n\nCONFIG.BBS が見つかりません。\n");
    EXPECT_TRUE(none.list().empty());

    // No SOLA.DIR: the summary shows zeros and a method ends on the missing file.
    TempDir dir;
    dir.write("CONFIG.BBS", "DAT dat/\r\n");
    // The data directory exists, so what fails here is the missing SOLA.DIR alone.
    dir.make_dir("dat");
    const ToolRun m = run_tool("sola_dir_renumber", dir, {}, "2\n");
    EXPECT_EQ(m.code, 1);
    EXPECT_TRUE(shows(m, "  現在の最小番号:    0")) << m.out;
    EXPECT_TRUE(shows(m, "  有効メッセージ:    0")) << m.out;
    EXPECT_NE(m.err.find("dat/SOLA.DIR"), std::string::npos) << m.err;
    // The failed run must not leave an empty directory file or a new SOLA.NUM behind.
    EXPECT_FALSE(dir.exists("dat/SOLA.DIR"));
    EXPECT_FALSE(dir.exists("dat/SOLA.NUM"));
}

// A usage error ends with 2, which tells it apart from the 1 of a run that failed.
TEST(RenumberTool, HelpAndUsageError) {
    TempDir dir;
    const ToolRun help = run_tool("sola_dir_renumber", dir, {"--help"});
    EXPECT_EQ(help.code, 0);
    // rfind with position 0 can match just at the start, so this checks how the help text begins.
    EXPECT_EQ(help.out.rfind("usage: sola_dir_renumber\n", 0), 0u) << help.out;
    const ToolRun bad = run_tool("sola_dir_renumber", dir, {"dat/"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("unexpected argument 'dat/'"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace sola::e2e
