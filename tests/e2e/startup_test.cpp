// The server started as a sysop starts it: without a configuration, with a
// fresh one, and ended by a service manager's SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "support/process.h"
#include "tests/support/faketime.h"

namespace sola::e2e {
namespace {

// Starts the server in a temporary directory and checks its exit code, its output and the files
// and directories it leaves. Tests of a running server write a configuration, take their options
// from sola_in and poll for a sign of progress, the MSG9 directory or a line on standard error,
// before they send SIGTERM. Polling also stops when the process ends, so a failed start shows up
// in the checks and not as a long wait. Tests that expect it to end by itself just wait.
std::string last_line(const std::string& out) {
    std::string s = out;
    while (!s.empty() && s.back() == '\n') s.pop_back();
    const std::size_t nl = s.rfind('\n');
    return nl == std::string::npos ? s : s.substr(nl + 1);
}

ProcessOptions sola_in(const TempDir& dir) {
    return headless_server(dir.path());
}

// Runs sola until it has made MSG9 (start-up done), then ends it with SIGTERM.
int run_until_started(const TempDir& dir, const std::string& msg9, std::string* out = nullptr) {
    Process p(sola_in(dir));
    // At most 500 short waits, cut off once the directory is there or the process has ended.
    for (int i = 0; i < 500 && !dir.is_dir(msg9) && p.running(); ++i) p.wait(10);
    p.signal(SIGTERM);
    const auto rc = p.wait(10000);
    EXPECT_TRUE(rc.has_value());
    // Taken after the wait, so that the closing lines are in it.
    if (out) *out = p.out();
    // A server that did not end gives -1, which no test can take for a clean 0.
    return rc.value_or(-1);
}

// The message directories among a directory's entries, in any case.
std::vector<std::string> msg_dirs(const TempDir& dir, const std::string& where = ".") {
    // A name counts if it is MSG or msg and one digit: MSG3 and msg3 do, MSG10 and Msg3 do not.
    // The order is that of the listing.
    std::vector<std::string> names;
    for (const auto& n : dir.list(where))
        if (n.size() == 4 && (n.rfind("MSG", 0) == 0 || n.rfind("msg", 0) == 0) &&
            std::isdigit(static_cast<unsigned char>(n[3])))
            names.push_back(n);
    return names;
}

// Kept in sorted order, because listings are compared with it element by element.
const std::vector<std::string> kMsgDirs = {"MSG0", "MSG1", "MSG2", "MSG3", "MSG4",
                                           "MSG5", "MSG6", "MSG7", "MSG8", "MSG9"};

TEST(Startup, WithoutConfigNamesTheFileAndEndsAfterOneCycle) {
    TempDir dir;
    Process p(sola_in(dir));
    const auto rc = p.wait(10000);
    ASSERT_TRUE(rc.has_value()) << "sola did not end by itself";
    EXPECT_EQ(*rc, 1);
    EXPECT_NE(p.err().find("CONFIG.BBS"), std::string::npos) << p.err();
    EXPECT_NE(p.err().find(dir.path()), std::string::npos) << p.err();
    EXPECT_EQ(last_line(p.out()), "EXist SOLA....");
    EXPECT_TRUE(msg_dirs(dir).empty()) << "no message directory without a configuration";
}

TEST(Startup, CommentsOnlyConfigMakesTheMessageDirectoriesAndSigtermEndsCleanly) {
    TempDir dir;
    dir.write("CONFIG.BBS", "; a new installation\r\n");
    dir.write("USER.DAT", std::string(85, '\0'));  // past the first start, which ends at once
    std::string out;
    EXPECT_EQ(run_until_started(dir, "MSG9", &out), 0);
    EXPECT_EQ(last_line(out), "EXist SOLA....");
    EXPECT_EQ(msg_dirs(dir), kMsgDirs);
}

TEST(Startup, AClockPastTheTwoDigitYearsIsNamed) {
    if (testing_support::libfaketime().empty()) GTEST_SKIP() << "libfaketime missing";
    // Two digits cover 1990 to 2089: 90 stands for 1990, so 2090 could not be told from it. The
    // first clock starts a full minute before the limit, which leaves the run time to end in 2089.
    const struct {
        const char* clock;
        bool warned;
    } cases[] = {{"@2089-12-31 23:59:00", false}, {"@2090-01-01 00:00:10", true}};
    for (const auto& c : cases) {
        TempDir dir;
        dir.write("CONFIG.BBS", "; a new installation\r\n");
        dir.write("USER.DAT", std::string(85, '\0'));
        ProcessOptions o = sola_in(dir);
        // run_until_started takes no environment and hands back no standard error, so the start is
        // spelled out here.
        o.env = testing_support::faketime_env(c.clock);
        Process p(o);
        for (int i = 0; i < 500 && !dir.is_dir("MSG9") && p.running(); ++i) p.wait(10);
        p.signal(SIGTERM);
        EXPECT_EQ(p.wait(10000), 0) << c.clock;
        const bool warned = p.err().find("stamps hold the years 1990 to 2089") != std::string::npos;
        EXPECT_EQ(warned, c.warned) << c.clock << ": " << p.err();
    }
}

TEST(Startup, MessagePathWithAnExistingLowerCaseDirectory) {
    TempDir dir;
    dir.write("CONFIG.BBS", "MSG msgs/\n");
    dir.make_dir("msgs/msg3");
    // Without a USER.DAT this may be a first start, which ends without the signal. The polling
    // allows for that, and the code has to be 0 either way.
    EXPECT_EQ(run_until_started(dir, "msgs/MSG9"), 0);
    std::vector<std::string> want = kMsgDirs;
    want[3] = "msg3";
    // Capitals sort before small letters, so msg3 moves from fourth place to the end, as in the
    // listing.
    std::sort(want.begin(), want.end());
    EXPECT_EQ(dir.list("msgs"), want);
    EXPECT_TRUE(msg_dirs(dir).empty()) << "none beside CONFIG.BBS";
}

// A DEVICE value that names no usable channel is a configuration fault: the
// port runs without a channel, and a headless server says so on standard
// error, where a service manager keeps it.
TEST(Startup, AnUnusableDeviceIsNamedOnStandardError) {
    TempDir dir;
    dir.write("CONFIG.BBS", "DEVICE2 rfc2217://nowhere-without-port\r\n");
    dir.write("USER.DAT", std::string(85, '\0'));
    Process p(sola_in(dir));
    for (int i = 0; i < 500 && p.err().find("DEVICE2") == std::string::npos && p.running(); ++i)
        p.wait(10);
    EXPECT_NE(p.err().find("sola: DEVICE2: "), std::string::npos) << p.err();
    p.signal(SIGTERM);
    EXPECT_EQ(p.wait(10000), 0);
}

// Damaged record files are named, one line each, on the console (a
// headless server's standard output) and on standard error, with what is
// ignored; the server runs on and changes none of them.
TEST(Startup, DamagedRecordFilesAreNamedAndLeftAsTheyAre) {
    TempDir dir;
    dir.write("CONFIG.BBS", "BBS QA9BBS\r\n");
    std::string user(85, '\0');
    user[0] = 5;
    user.replace(1, 5, "Sysop");
    // The numbers in the lines follow from the record sizes. SOLA.DIR has two full records of 280
    // bytes, both invalid, and 3 bytes over. A FWD.NUM record takes 1 + 6 + 1 + 5 = 13 bytes, so
    // the second, with ab for a number, starts at byte 13.
    const struct {
        const char* file;
        std::string bytes;
        const char* line;
    } cases[] = {
        {"USER.DAT", user + std::string(40, 'x'),
         "sola: USER.DAT: an incomplete last record of 40 bytes is ignored; the file is left as "
         "it is"},
        {"SOLA.DIR", std::string(280, '\0') + std::string(280, '\xff') + std::string(3, '\0'),
         "sola: SOLA.DIR: 2 records that cannot be valid (the first at byte 0) and an incomplete "
         "last record of 3 bytes are ignored; the file is left as it is"},
        {"FWD.NUM", std::string("\6QA1BBS\5   12") + std::string("\6QA2BBS\2ab   ", 13),
         "sola: FWD.NUM: 1 record that cannot be valid (the first at byte 13) is ignored; the "
         "file is left as it is"},
    };
    for (const auto& c : cases) dir.write(c.file, c.bytes);
    Process p(sola_in(dir));
    const auto all_named = [&] {
        return std::all_of(std::begin(cases), std::end(cases), [&](const auto& c) {
            return p.err().find(c.line) != std::string::npos;
        });
    };
    for (int i = 0; i < 500 && !all_named() && p.running(); ++i) p.wait(10);
    for (const auto& c : cases) {
        EXPECT_NE(p.err().find(std::string(c.line) + "\n"), std::string::npos) << p.err();
        // Drops the six characters of "sola: ", so the console line may come without that prefix.
        EXPECT_NE(p.out().find(std::string(c.line).substr(6)), std::string::npos) << p.out();
    }
    EXPECT_TRUE(p.running());
    p.signal(SIGTERM);
    EXPECT_EQ(p.wait(10000), 0);
    // Compared after the server has ended, so that a write during shutdown would show too.
    for (const auto& c : cases) EXPECT_EQ(dir.read(c.file), c.bytes) << c.file;
}

TEST(Startup, HelpAndAnUnknownOption) {
    TempDir dir;
    ProcessOptions o = sola_in(dir);
    o.args = {"--help"};
    Process help(o);
    EXPECT_EQ(help.wait(10000), 0);
    EXPECT_NE(help.out().find("usage: sola"), std::string::npos);

    // Only the arguments change. Help goes to standard output with code 0, the complaint to
    // standard error with code 2.
    o.args = {"--nonsense"};
    Process bad(o);
    EXPECT_EQ(bad.wait(10000), 2);
    EXPECT_NE(bad.err().find("unknown option --nonsense"), std::string::npos);
}

}  // namespace
}  // namespace sola::e2e
