// solsetup run as a sysop runs it: what it prints, the three files it
// writes (against bytes laid out here from the record layout), and what it
// leaves alone when a check fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/tools.h"
#include "tests/unit/tools/raw_record.h"

namespace sola::e2e {
namespace {

using sola::testing::putstr;

// A seed record of SOLA.DIR for the callsign: number, board B, to ALL, the
// callsign as BBS and author, 910101 0000, the subject, size 0, killed,
// not in use, both marks 0Ah; every other byte zero.
std::string seed(const std::string& number, const std::string& call) {
    std::string r(280, '\0');
    putstr(r, 0, number);
    r[19] = 'B';
    putstr(r, 20, "ALL");
    putstr(r, 27, call);
    putstr(r, 34, call);
    putstr(r, 41, call);
    putstr(r, 48, "910101");
    putstr(r, 55, "0000");
    putstr(r, 60, "910101");
    putstr(r, 67, "0000");
    putstr(r, 72, call + "/BBS Now Open");
    putstr(r, 153, "0");
    r[200] = 1;
    r[278] = 0x0A;
    r[279] = 0x0A;
    return r;
}

std::string lines(const std::vector<std::string>& ls) {
    std::string s;
    for (const auto& l : ls) s += l + "\n";
    return s;
}

constexpr const char* kBanner = "SOLA SetUp ver 1.3";
constexpr const char* kDone = "*** ＳｅｔＵｐ完了しました。***";

TEST(Solsetup, TwiceInAFreshDirectoryLeavesTheSameSeedFilesAndNoUserFile) {
    TempDir dir;
    dir.write("config.bbs", "; new installation\r\nDAT dat\\\r\nMSG msg\\\r\nBBS QB1SOL\r\n");
    const ToolRun first = run_tool("solsetup", dir);
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.out, lines({kBanner, "dat\\ のディレクトリを新しく作ります。", "0",
                                "msg\\ のディレクトリを新しく作ります。", kDone}));

    const std::string want_dir = seed("1", "QB1SOL") + seed("2", "QB1SOL");
    const std::string want_num = "    3\r\n";
    const std::string want_bid = "910101 1_QB1SOL\r\n910101 2_QB1SOL\r\n";
    EXPECT_EQ(dir.read("dat/SOLA.DIR"), want_dir);
    EXPECT_EQ(dir.read("dat/SOLA.num"), want_num);
    EXPECT_EQ(dir.read("dat/FWD.BID"), want_bid);
    EXPECT_TRUE(dir.list("msg").empty()) << "the message subdirectories are the server's";

    // A used installation: an old user file, a changed counter. Existing
    // directories are not announced.
    dir.write("dat/USER.DAT", std::string(85, 'u'));
    dir.write("dat/SOLA.num", "  999\r\n");
    const ToolRun second = run_tool("solsetup", dir);
    EXPECT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(second.out, lines({kBanner, kDone}));
    EXPECT_EQ(dir.read("dat/SOLA.DIR"), want_dir);
    EXPECT_EQ(dir.read("dat/SOLA.num"), want_num);
    EXPECT_EQ(dir.read("dat/FWD.BID"), want_bid);
    EXPECT_EQ(dir.list("dat"),
              (std::vector<std::string>{"FWD.BID", "SOLA.DIR", "SOLA.LCK", "SOLA.num"}));
}

TEST(Solsetup, WithoutConfigShowsHowToStartItAndMakesNothing) {
    const std::string how = lines({"", "CONFIG.BBS のあるディレクトリを指定するか、",
                                   "CONFIG.BBS のあるディレクトリで起動して下さい。", "", "例",
                                   "       B:\\BBS\\CONFIG.BBS がある場合",
                                   "A>SOLSETUP B:\\BBS\\<cr>", "A>B:\\BBS>SOLSETUP<cr>"});
    struct Case {
        std::vector<std::string> args;
        std::string shown;
    } const cases[] = {
        {{}, "config.bbs"},
        {{"inst/"}, "inst/config.bbs"},
        {{"inst"}, "instconfig.bbs"},  // the directory goes directly before the name
    };
    for (const Case& c : cases) {
        TempDir dir;
        const ToolRun r = run_tool("solsetup", dir, c.args);
        EXPECT_EQ(r.code, 1) << c.shown;
        EXPECT_EQ(r.out, lines({kBanner, c.shown + " が見つかりません。***"}) + how) << c.shown;
        EXPECT_TRUE(dir.list().empty()) << c.shown;
    }
}

TEST(Solsetup, DatLineFormsAndTheCallsignWidth) {
    struct Case {
        const char* config;
        const char* datdir;  // where the files land
    } const cases[] = {
        {"DAT B:\\BBS\\DAT\\\r\n", "BBS/DAT"},
        {"DAT\t\tB:\\BBS\\DAT\\\r\n", "BBS/DAT"},            // two tabs: the same
        {"DATA B:\\X\\\r\n", "X"},                           // DATA counts as DAT
        {"dat B:\\Y\\\r\nDAT B:\\BBS\\DAT\\\n", "BBS/DAT"},  // lower case is no key
        {"DAT B:\\Z\\\nDAT B:\\BBS\\DAT\\\r", "BBS/DAT"},    // the later line wins; LF, CR
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.make_dir("BBS");
        dir.write("config.bbs", std::string(c.config) + "MSG B:\\BBS\\\r\nBBS QA1AB-1\r\n");
        const ToolRun r = run_tool("solsetup", dir);
        EXPECT_EQ(r.code, 0) << c.config << r.out << r.err;
        // The callsign with SSID is cut to six characters.
        EXPECT_EQ(dir.read(std::string(c.datdir) + "/FWD.BID"),
                  "910101 1_QA1AB-\r\n910101 2_QA1AB-\r\n")
            << c.config;
    }
}

TEST(Solsetup, ConfigInTheNamedDirectoryFoundWithoutRegardToCase) {
    TempDir dir;
    dir.write("inst/CONFIG.BBS", "DAT inst/dat/\r\nMSG inst/\r\nBBS QB1SOL\r\n");
    const ToolRun r = run_tool("solsetup", dir, {"inst/"});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(dir.read("inst/dat/SOLA.num"), "    3\r\n");
}

TEST(Solsetup, AFailedCheckEndsBeforeAnyFileIsWritten) {
    struct Case {
        const char* config;
        std::vector<std::string> shown;  // after the banner
    } const cases[] = {
        {"MSG msg/\r\nBBS QB1SOL\r\n", {"ドライブ  が準備されていません。"}},  // no DAT line
        {"DAT no/such/dat/\r\nMSG msg/\r\n", {"ドライブ no/ が準備されていません。"}},
        {"DAT dat/\r\nMSG no/such/\r\n",
         {"dat/ のディレクトリを新しく作ります。", "0", "no/such/ のディレクトリを新しく作ります。",
          "ディレクトリを作ることが出来ませんでした。"}},
        {"DAT dat/\r\n",  // no MSG line: an empty path cannot be made
         {"dat/ のディレクトリを新しく作ります。", "0", " のディレクトリを新しく作ります。",
          "ディレクトリを作ることが出来ませんでした。"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("config.bbs", c.config);
        std::vector<std::string> want = {kBanner};
        want.insert(want.end(), c.shown.begin(), c.shown.end());
        const ToolRun r = run_tool("solsetup", dir);
        EXPECT_EQ(r.code, 1) << c.config;
        EXPECT_EQ(r.out, lines(want)) << c.config;
        EXPECT_FALSE(dir.exists("dat/SOLA.DIR")) << c.config;
    }
}

TEST(Solsetup, HelpAndUsageErrors) {
    TempDir dir;
    const ToolRun help = run_tool("solsetup", dir, {"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out.rfind("usage: solsetup [directory]", 0), 0u) << help.out;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"a/", "b/"}, std::vector<std::string>{"-x"}}) {
        const ToolRun r = run_tool("solsetup", dir, args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("usage: solsetup"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(dir.list().empty());
}

}  // namespace
}  // namespace sola::e2e
