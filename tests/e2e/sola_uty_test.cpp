// sola_uty driven as a sysop drives it: callsigns typed on standard input,
// FWD.NUM checked against records laid out by hand, and the listings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/tools.h"

namespace sola::e2e {
namespace {

// A FWD.NUM record: length byte and six bytes of callsign, length byte and
// five bytes of number; the filler is zero as a new record's.
std::string record(const std::string& call, const std::string& num) {
    std::string r(13, '\0');
    r[0] = static_cast<char>(call.size());
    r.replace(1, call.size(), call);
    r[7] = static_cast<char>(num.size());
    r.replace(8, num.size(), num);
    return r;
}

std::string lines(const std::vector<std::string>& ls) {
    std::string s;
    for (const auto& l : ls) s += l + "\n";
    return s;
}

// An installation whose CONFIG.BBS names the data directory in lower case:
// the tool takes it upper-cased and finds it all the same.
struct Installation {
    TempDir dir;
    Installation() {
        dir.write("config.bbs", "name test\r\ndat dat/\r\nDAT other/\r\n");
        dir.write("dat/SOLA.NUM", "  123\r\n");
    }
};

const std::string kAsk =
    "新たに登録するＢＢＳを入力して下さい。\nリターンのみを入力すると終了します。\n";
const std::string kResult = "新しい登録ＢＢＳは以下の通りです。\nBBS   / 転送開始番号\n";

TEST(SolaUty, WithoutFwdNumANewPartnerStartsAtTheNumberOfSolaNum) {
    Installation inst;
    const ToolRun r = run_tool("sola_uty", inst.dir, {}, "qa1abc\n\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, lines({"*** SOLA utility ver 2.0 ***", "",
                            "転送相手のＢＢＳを登録します。   （新規作成）"}) +
                         kAsk + lines({"BBS: qa1abc", "BBS: "}) + kResult +
                         lines({"QA1ABC/  123"}));
    EXPECT_EQ(inst.dir.list("dat"), (std::vector<std::string>{"SOLA.LCK", "SOLA.NUM", "fwd.num"}));
    EXPECT_EQ(inst.dir.read("dat/fwd.num"), record("QA1ABC", "  123"));
}

TEST(SolaUty, ARegisteredPartnerIsOverwrittenAndANewOneTypedTwiceGetsOneRecord) {
    Installation inst;
    inst.dir.write("dat/FWD.NUM", record("QA1AB", "   10") + record("QA2XYZ", "55"));
    const ToolRun r = run_tool("sola_uty", inst.dir, {}, "QA2XYZ\nQA3NEW\nqa3new\nQA1AB-1\n \n\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, lines({"*** SOLA utility ver 2.0 ***", "", "転送相手のＢＢＳを登録します。   ",
                            "現在登録されているＢＢＳは以下の2局です。", "BBS   / 転送開始番号",
                            "QA1AB/   10", "QA2XYZ/55"}) +
                         kAsk +
                         lines({"BBS: QA2XYZ", "BBS: QA3NEW", "BBS: qa3new", "BBS: QA1AB-1",
                                "BBS:  ", "BBS: "}) +
                         kResult +
                         lines({"QA1AB/   10", "QA2XYZ/  123", "QA3NEW/  123", "QA1AB/  123"}));
    // The answer is looked up as typed (its first six characters): QA1AB-1
    // is not QA1AB and gets a record of its own under the cleaned callsign.
    // An answer of blanks names no callsign and writes nothing.
    EXPECT_EQ(inst.dir.read("dat/FWD.NUM"), record("QA1AB", "   10") + record("QA2XYZ", "  123") +
                                                record("QA3NEW", "  123") +
                                                record("QA1AB", "  123"));
}

TEST(SolaUty, AnEmptyFirstAnswerLeavesFwdNumAsItWas) {
    {
        Installation inst;
        const ToolRun r = run_tool("sola_uty", inst.dir, {}, "\n");
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, lines({"*** SOLA utility ver 2.0 ***", "",
                                "転送相手のＢＢＳを登録します。   （新規作成）"}) +
                             kAsk + lines({"BBS: "}) + kResult);
        EXPECT_TRUE(inst.dir.exists("dat/fwd.num"));
        EXPECT_EQ(inst.dir.read("dat/fwd.num"), "");  // created empty
    }
    {
        Installation inst;
        const std::string before = record("QA1ABC", "   10") + "\x03QA9";  // a torn last record
        inst.dir.write("dat/FWD.NUM", before);
        const ToolRun r = run_tool("sola_uty", inst.dir, {}, "");  // end of input at once
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(inst.dir.read("dat/FWD.NUM"), before);
    }
}

TEST(SolaUty, ConfigNotFound) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } const cases[] = {
        {{}, lines({"ディレクトリの指定が不正です。", "CONFIG.BBS が見つかりません。"})},
        {{"inst"}, lines({"ディレクトリの指定が不正です。", "instCONFIG.BBS が見つかりません。"})},
        {{"inst/"}, lines({"inst/CONFIG.BBS が見つかりません。"})},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const ToolRun r = run_tool("sola_uty", dir, c.args, "QA1ABC\n\n");
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(dir.list().empty());
    }
}

TEST(SolaUty, TheNamedDirectoryAndAMissingSolaNum) {
    TempDir dir;
    dir.write("inst/CONFIG.BBS", "DAT\tinst/dat/\r\n");
    dir.make_dir("inst/dat");
    const ToolRun r = run_tool("sola_uty", dir, {"inst/"}, "QA1ABC\n\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("INST/DAT/SOLA.NUM"), std::string::npos) << r.err;
    EXPECT_EQ(dir.read("inst/dat/fwd.num"), "");  // nothing written for the answer
}

TEST(SolaUty, HelpAndUsageErrors) {
    TempDir dir;
    const ToolRun help = run_tool("sola_uty", dir, {"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out.rfind("usage: sola_uty [directory]\n", 0), 0u) << help.out;
    const ToolRun two = run_tool("sola_uty", dir, {"a/", "b/"});
    EXPECT_EQ(two.code, 2);
    EXPECT_NE(two.err.find("unexpected argument 'b/'"), std::string::npos) << two.err;
}

}  // namespace
}  // namespace sola::e2e
