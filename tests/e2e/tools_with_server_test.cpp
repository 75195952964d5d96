// The tools and the server on one installation: the server starts on what
// solsetup made, and while it runs every tool refuses to touch its files.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "support/tools.h"

namespace sola::e2e {
namespace {

ProcessOptions sola_in(const TempDir& dir) { return headless_server(dir.path()); }

TEST(ToolsWithServer, TheServerStartsOnASetupAndTheToolsRefuseWhileItRuns) {
    TempDir dir;
    dir.write("CONFIG.BBS", "NAME Test BBS\r\nBBS QB1SOL\r\nDAT dat/\r\nMSG msg/\r\n");
    ASSERT_EQ(run_tool("solsetup", dir).code, 0);

    {
        // The first start makes USER.DAT and asks for a restart.
        Process first(sola_in(dir));
        EXPECT_EQ(first.wait(20000), 0) << first.err();
        EXPECT_NE(first.out().find("USER.DAT を新しく作りました。再起動して下さい。"),
                  std::string::npos)
            << first.out();
        EXPECT_TRUE(dir.exists("dat/USER.DAT"));
    }

    Process server(sola_in(dir));
    for (int i = 0; i < 1000 && !lock_held(dir, "dat/") && server.running(); ++i) server.wait(10);
    ASSERT_TRUE(lock_held(dir, "dat/")) << server.err();
    ASSERT_TRUE(server.running()) << server.err();
    const std::string users = dir.read("dat/USER.DAT");
    const std::string messages = dir.read("dat/SOLA.DIR");

    const std::string held = "another program is using the data directory";
    const ToolRun setup = run_tool("solsetup", dir);
    EXPECT_EQ(setup.code, 1);
    EXPECT_NE(setup.err.find(held), std::string::npos) << setup.err;
    const ToolRun renumber = run_tool("sola_dir_renumber", dir, {}, "2\n");
    EXPECT_EQ(renumber.code, 1);
    EXPECT_NE(renumber.err.find(held), std::string::npos) << renumber.err;
    const ToolRun uty = run_tool("sola_uty", dir, {}, "QA1ABC\n\n");
    EXPECT_EQ(uty.code, 1);
    EXPECT_NE(uty.err.find(held), std::string::npos) << uty.err;

    EXPECT_EQ(dir.read("dat/USER.DAT"), users);
    EXPECT_EQ(dir.read("dat/SOLA.DIR"), messages);
    EXPECT_FALSE(dir.exists("dat/SOLA.$$$"));
    EXPECT_FALSE(dir.exists("dat/fwd.num"));
    EXPECT_TRUE(server.running());

    server.signal(SIGTERM);
    EXPECT_EQ(server.wait(20000), 0) << server.err();
    // Once the server is gone the tools work again.
    EXPECT_EQ(run_tool("sola_uty", dir, {}, "QA1ABC\n\n").code, 0);
    EXPECT_TRUE(dir.exists("dat/fwd.num"));
}

}  // namespace
}  // namespace sola::e2e
