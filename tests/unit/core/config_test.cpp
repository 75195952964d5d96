// CONFIG.BBS: every key with its conversion, the line rules, and the message
// directories made beside it.
#include "server/core/config.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/soladef.h"

namespace sola {
namespace {

// Turns a numeric setting into text, so that a single table with string results can hold numbers,
// flags and names alike.
std::string num(long v) {
    return std::to_string(v);
}
// Several flags can be checked in one case by joining their words: "nonoyes" means the first two
// are off and the third is on.
std::string yes(bool b) {
    return b ? "yes" : "no";
}

// Every case runs the same way: settings reset, defaults laid down, its lines fed in order, then
// the globals read back as one string. Some results need working out: UTCOFFSET +0530 is 5 * 60 +
// 30 = 330 minutes, TNC2 257 keeps only its low byte, 257 - 256 = 1, and "1a" in the TNC4 case is
// the untouched kind 1 of port 1 followed by the path "a" from the TNC line.
TEST(ConfigLines, KeysAndTheirConversions) {
    struct Case {
        const char* what;
        // Fed one by one in this order, which matters where a later line replaces or empties what
        // an earlier one set. An empty list shows the bare defaults.
        std::vector<std::string> lines;
        // Run only after the lines have been taken in. The lambdas capture nothing and read the
        // globals when called, so the table can be built before any setting exists.
        std::function<std::string()> field;
        // Compared as a whole, blanks included: "Tokyo " and "QA1ABC QA2XYZ-1 " pass only with
        // their trailing blank.
        std::string want;
    } cases[] = {
        // defaults
        {"no lines: time-out 2", {}, [] { return num(TIMEOUTMIN); }, "2"},
        {"no lines: console Sysop", {}, [] { return CONSOLECALL.str(); }, "Sysop"},
        {"no lines: board names", {}, [] { return BOARDNAME[25].str(); }, "No Name"},
        {"no lines: MORE and MONPORT", {}, [] { return yes(MORE) + yes(MONPORT); }, "yesyes"},
        {"no lines: retention 5", {}, [] { return num(HOZONKIKAN[3]); }, "5"},
        // cuts and case
        {"BBS keeps case, 9 chars", {"bbs QA1abc-15X"}, [] { return BBS_CALL.str(); }, "QA1abc-15"},
        {"NAME 30 chars",
         {"NAME " + std::string(40, 'n')},
         [] { return BBSNAME.str(); },
         std::string(30, 'n')},
        {"HEAD 20",
         {"HEAD " + std::string(25, 'h')},
         [] { return HEADERSTR.str(); },
         std::string(20, 'h')},
        {"SYS whole value", {"SYS QA1SYS QA2SYS"}, [] { return SYSOP.str(); }, "QA1SYS QA2SYS"},
        {"CONSOLE 6", {"CONSOLE QA1ABCD"}, [] { return CONSOLECALL.str(); }, "QA1ABC"},
        {"ZIP 6", {"ZIP 1234567"}, [] { return ZIP.str(); }, "123456"},
        {"trailing blanks stay",
         {"NAME Sample BBS  "},
         [] { return BBSNAME.str(); },
         "Sample BBS  "},
        {"blanks and tabs mixed", {"NAME \t \tSample"}, [] { return BBSNAME.str(); }, "Sample"},
        {"tab as separator", {"NAME\tSample"}, [] { return BBSNAME.str(); }, "Sample"},
        {"later line wins", {"NAME one", "NAME two"}, [] { return BBSNAME.str(); }, "two"},
        // trust: the safe form unless a setting says otherwise in so many words
        {"no lines: partners only, private mail strict, sysop challenge",
         {},
         [] { return yes(FWDFROMANY) + yes(FWDPRIVATEBYCALL) + yes(SYSOPONAIR); },
         "nonoyes"},
        {"FWDFROM ANY", {"fwdfrom any "}, [] { return yes(FWDFROMANY); }, "yes"},
        {"FWDFROM anything else", {"FWDFROM ANYONE"}, [] { return yes(FWDFROMANY); }, "no"},
        {"FWDPRIVATE CALLSIGN",
         {"FWDPRIVATE callsign"},
         [] { return yes(FWDPRIVATEBYCALL); },
         "yes"},
        {"FWDPRIVATE STRICT", {"FWDPRIVATE STRICT"}, [] { return yes(FWDPRIVATEBYCALL); }, "no"},
        {"SYSOPAIR OFF", {"SYSOPAIR off"}, [] { return yes(SYSOPONAIR); }, "no"},
        {"SYSOPAIR CHALLENGE", {"SYSOPAIR CHALLENGE"}, [] { return yes(SYSOPONAIR); }, "yes"},
        {"word alone is no line", {"BBS QA1ABC", "BBS"}, [] { return BBS_CALL.str(); }, "QA1ABC"},
        {"word and a blank empties", {"BBS QA1ABC", "BBS "}, [] { return BBS_CALL.str(); }, ""},
        {"value of blanks is empty", {"NAME    "}, [] { return BBSNAME.str(); }, ""},
        {"leading blank matches no key", {" NAME x"}, [] { return BBSNAME.str(); }, ""},
        {"comment", {";NAME x"}, [] { return BBSNAME.str(); }, ""},
        // paths
        {"DAT with drive",
         {"DAT A:\\BBS\\DAT\\"},
         [] { return PATH_DAT.str() + "|" + num(DATDISK); },
         "A:\\BBS\\DAT\\|1"},
        {"DAT lower drive", {"DAT c:\\DAT\\"}, [] { return num(DATDISK); }, "3"},
        {"DAT without letter", {"DAT /srv/dat/"}, [] { return num(DATDISK); }, "0"},
        {"DAT 38", {"DAT " + std::string(45, 'd')}, [] { return num(PATH_DAT.size()); }, "38"},
        {"TNC is the path", {"TNC A:\\TNC\\"}, [] { return PATH_TNC.str(); }, "A:\\TNC\\"},
        {"MSG", {"MSG msgs/"}, [] { return PATH_MSG.str(); }, "msgs/"},
        {"HLP", {"HLP hlp/"}, [] { return PATH_HLP.str(); }, "hlp/"},
        // QTH and its first word
        {"QTH two words",
         {"QTH Tokyo Minato"},
         [] { return QTH.str() + "|" + QTHWORD.str(); },
         "Tokyo Minato|Tokyo "},
        {"QTH one word", {"QTH Tokyo"}, [] { return QTHWORD.str(); }, ""},
        {"QTHWORD at most 20",
         {"QTH " + std::string(30, 'q') + " x"},
         [] { return num(QTHWORD.size()); },
         "20"},
        // yes/no
        {"PMB yes", {"PMB yes"}, [] { return yes(PMB); }, "yes"},
        {"PMB other", {"PMB no"}, [] { return yes(PMB); }, "no"},
        {"MORE no", {"MORE N"}, [] { return yes(MORE); }, "no"},
        {"TNCECHO on", {"TNCECHO on"}, [] { return yes(TNCECHO); }, "yes"},
        {"TNCECHO ON and a blank", {"TNCECHO ON "}, [] { return yes(TNCECHO); }, "yes"},
        {"TNCECHO Y...", {"TNCECHO yes"}, [] { return yes(TNCECHO); }, "yes"},
        {"TNCECHO other", {"TNCECHO onx"}, [] { return yes(TNCECHO); }, "no"},
        // numbers
        {"TIMEOUT not a number", {"TIMEOUT two"}, [] { return num(TIMEOUTMIN); }, "0"},
        {"TIMEOUT trailing blank", {"TIMEOUT 5 "}, [] { return num(TIMEOUTMIN); }, "0"},
        {"TIMEOUT digit and letter", {"TIMEOUT 5m"}, [] { return num(TIMEOUTMIN); }, "0"},
        {"TIMEOUT 5", {"TIMEOUT 5"}, [] { return num(TIMEOUTMIN); }, "5"},
        {"WAIT", {"WAIT 3"}, [] { return num(WAITSEC); }, "3"},
        {"TNC1 kind", {"TNC1 255"}, [] { return num(KINDOFTNC[1]); }, "255"},
        {"TNC2 low byte", {"TNC2 257"}, [] { return num(KINDOFTNC[2]); }, "1"},
        {"TNC3 invalid", {"TNC3 x"}, [] { return num(KINDOFTNC[3]); }, "0"},
        {"TNC4 sets nothing",
         {"TNC4 2", "TNC a"},
         [] { return num(KINDOFTNC[1]) + PATH_TNC.str(); },
         "1a"},
        // boards
        {"BOARD c", {"BOARD c"}, [] { return std::string(1, DEFBOARD); }, "C"},
        {"BOARD L ignored", {"BOARD Local"}, [] { return std::string(1, DEFBOARD); }, "B"},
        {"BOARD l ignored", {"BOARD l"}, [] { return std::string(1, DEFBOARD); }, "B"},
        {"BOARD empty ignored", {"BOARD "}, [] { return std::string(1, DEFBOARD); }, "B"},
        {"BOARD not a letter ignored", {"BOARD /"}, [] { return std::string(1, DEFBOARD); }, "B"},
        {"board name", {"b Bulletins"}, [] { return BOARDNAME[1].str(); }, "Bulletins"},
        {"deletion line is no key",
         {"BDEL 30", "BIDDEL 30"},
         [] { return BOARDNAME[1].str(); },
         "No Name"},
        // per port
        {"FTIME1 4", {"FTIME1 00300"}, [] { return FTIME[1].str(); }, "0030"},
        {"FTIME0 sets nothing", {"FTIME0 12"}, [] { return FTIME[0].str(); }, ""},
        {"GCALL gets a blank",
         {"GCALL2 QA1ABC QA2XYZ-1"},
         [] { return GCALL[2].str(); },
         "QA1ABC QA2XYZ-1 "},
        // host keys
        {"DEVICE",
         {"DEVICE1 rfc2217://127.0.0.1:4001  "},
         [] { return DEVICE[1]; },
         "rfc2217://127.0.0.1:4001"},
        {"NOPAUSE per port",
         {"NOPAUSE2 ON", "nopause3 yes "},
         [] { return yes(NOPAUSE[1]) + yes(NOPAUSE[2]) + yes(NOPAUSE[3]); },
         "noyesyes"},
        {"NOPAUSE other", {"NOPAUSE1 OFF"}, [] { return yes(NOPAUSE[1]); }, "no"},
        {"DEVICE3 tty", {"device3 /dev/ttyUSB0"}, [] { return DEVICE[3]; }, "/dev/ttyUSB0"},
        {"UTCOFFSET +0900",
         {"UTCOFFSET +0900"},
         [] { return yes(UTCOFFSETSET) + num(UTCOFFSETMIN); },
         "yes540"},
        {"UTCOFFSET -0500", {"UTCOFFSET -0500"}, [] { return num(UTCOFFSETMIN); }, "-300"},
        {"UTCOFFSET +0530", {"UTCOFFSET +0530"}, [] { return num(UTCOFFSETMIN); }, "330"},
        {"UTCOFFSET bad", {"UTCOFFSET 9"}, [] { return yes(UTCOFFSETSET); }, "no"},
        {"UTCOFFSET wins over the host",
         {"UTCOFFSET -0500"},
         [] { return num(UTCOFFSETATLOCAL("280701", "1200")); },
         "-300"},
        {"UTCOFFSET minutes 60", {"UTCOFFSET +0960"}, [] { return yes(UTCOFFSETSET); }, "no"},
    };
    for (const auto& c : cases) {
        // The settings are globals, so a case would otherwise inherit from the one before: "BOARD
        // Local" expects B, yet follows a case that left C. The defaults go on after the reset,
        // and the lines after the defaults, so that each can override the last.
        INITSOLADEF();
        SETUPDEFAULTS();
        for (const auto& l : c.lines) SETUPLINE(l);
        // The case's description is printed on failure, since the line number is the same for all
        // of them.
        EXPECT_EQ(c.field(), c.want) << c.what;
    }
    // Leaves nothing of the last case behind for other tests in the same process.
    INITSOLADEF();
}

// Gives each test an empty directory of its own as the current directory, because BBSSETUP is
// called without a path and finds its file there. The current directory belongs to the whole
// process, so these tests cannot share a process with others running at the same time.
class ConfigDir : public ::testing::Test {
  protected:
    void SetUp() override {
        // A writable array, since mkdtemp replaces the X's in place with the name it made.
        char tmpl[] = "/tmp/sola_config_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // Has to be saved before the change below, as TearDown returns to it.
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        INITSOLADEF();
    }
    void TearDown() override {
        // Step out before deleting: a process left in a removed directory would make the next
        // current_path() call fail.
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
        INITSOLADEF();
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // BBSSETUP reads it. A second call replaces the whole file.
    static void config(const std::string& text) { std::ofstream("CONFIG.BBS") << text; }
    static std::vector<std::string> entries(const std::string& where) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(where))
            names.push_back(e.path().filename().string());
        // A directory iterator promises no order, so the names are sorted to be comparable with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::filesystem::path dir_, old_;
};

// Already in sorted order, as entries() returns them, and with MSGn at index n.
const std::vector<std::string> kMsgDirs = {"MSG0", "MSG1", "MSG2", "MSG3", "MSG4",
                                           "MSG5", "MSG6", "MSG7", "MSG8", "MSG9"};

// Without a file the result is false, but the default time-out still stands and no message
// directory appears.
TEST_F(ConfigDir, MissingConfigKeepsDefaultsAndMakesNothing) {
    EXPECT_FALSE(BBSSETUP());
    EXPECT_EQ(TIMEOUTMIN, 2);
    EXPECT_TRUE(entries(".").empty());
}

// With no MSG line the message directories land in the current directory. The text also mixes CR
// LF and bare LF line ends.
TEST_F(ConfigDir, CommentsOnlyMakesTheDirectoriesHere) {
    config("; nothing but a comment\r\n;another\n");
    EXPECT_TRUE(BBSSETUP());
    std::vector<std::string> want = kMsgDirs;
    // 'C' sorts before 'M', so putting it first keeps the list in order. Comparing the full list
    // also shows that nothing else was made.
    want.insert(want.begin(), "CONFIG.BBS");
    EXPECT_EQ(entries("."), want);
}

// Written directly because config() always uses the capital name.
TEST_F(ConfigDir, LowerCaseNameOfTheFileIsFound) {
    std::ofstream("config.bbs") << "NAME Found\n";
    EXPECT_TRUE(BBSSETUP());
    EXPECT_EQ(BBSNAME, "Found");
}

// Both forms name a directory below the current one: for "A:\BBS\" the drive is dropped and the
// backslashes separate. An msg3 already there must be used as it is, with no MSG3 made beside it.
TEST_F(ConfigDir, MessagePathInEitherFormAndAnExistingLowerCaseDirectory) {
    struct Case {
        const char* msg;
        const char* where;
    } cases[] = {{"msgs/", "msgs"}, {"A:\\BBS\\", "BBS"}};
    for (const auto& c : cases) {
        // Makes the parent directory as well, so the message path exists before BBSSETUP runs.
        std::filesystem::create_directories(std::string(c.where) + "/msg3");
        config(std::string("MSG ") + c.msg + "\n");
        EXPECT_TRUE(BBSSETUP()) << c.msg;
        std::vector<std::string> want = kMsgDirs;
        want[3] = "msg3";
        // Small letters sort after capitals, so msg3 moves from index 3 to the end, behind MSG9.
        std::sort(want.begin(), want.end());
        EXPECT_EQ(entries(c.where), want) << c.msg;
    }
}

TEST_F(ConfigDir, DirectoryThatCannotBeMadeEndsWithItsPath) {
    // The file just written is itself named as the parent, so making MSG0, the first directory,
    // fails with "Not a directory".
    config("MSG CONFIG.BBS/\n");  // a file where a directory should be
    // BBSSETUP ends the process here, so it runs in a child, which must exit with status 1 and
    // print text matching this pattern on stderr.
    EXPECT_EXIT(BBSSETUP(), ::testing::ExitedWithCode(1),
                ": entering message directory CONFIG.BBS/MSG0: Not a directory");
}

}  // namespace
}  // namespace sola
