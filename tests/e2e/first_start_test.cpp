// The first start of a new installation: the server finds no USER.DAT,
// creates it with the console's "Sysop" record, asks for a restart and
// ends; the next start runs.
#include <gtest/gtest.h>

#include <string>

#include "support/process.h"
#include "tests/support/faketime.h"
#include "tests/unit/support/raw_user.h"

namespace sola::e2e {
namespace {

TEST(FirstStart, CreatesUserDatWithTheSysopRecordAndAsksForARestart) {
    TempDir dir;
    dir.write("CONFIG.BBS",
              "BBS QB1SOL-1\r\nNAME Sample Packet BBS Tokyo\r\nDAT dat\\\r\nMSG dat\\\r\n");
    dir.make_dir("dat");
    ProcessOptions o;
    // A fixed moment, so that the first-login stamp is known.
    o.program = program_path("sola");
    o.args = {"--headless"};
    o.env = testing_support::faketime_env("@2026-12-20 04:15:00");
    o.cwd = dir.path();
    o.stdin_pipe = false;
    Process p(o);
    ASSERT_EQ(p.wait(20000), 0) << p.err();
    EXPECT_EQ(p.out(),
              "dat\\USER.DAT が見つかりません。\n"
              "USER.DAT を新しく作りました。再起動して下さい。\n");

    // UHOMEBBS the first 6 of the BBS callsign, UNAME the first 16 of its
    // name, port 0, never logged in, board B, normal mode.
    const std::string sysop = testing::rawuser({.call = "Sysop",
                                                .last = "9001010000",
                                                .port = 0,
                                                .board = 'B',
                                                .normal = true,
                                                .homebbs = "QB1SOL",
                                                .name = "Sample Packet BB",
                                                .first = "2612200415"});
    EXPECT_EQ(dir.read("dat/USER.DAT"), sysop);

    o.program = program_path("sola");
    o.args = {"--headless"};
    o.stdin_pipe = true;
    Process again(o);
    EXPECT_FALSE(again.wait(1000).has_value()) << "the restarted server runs";
}

}  // namespace
}  // namespace sola::e2e
