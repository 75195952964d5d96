// One server per installation: a second sola on the same data directory
// refuses to start, and the lock goes with the first server's end.
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>

#include "support/process.h"

namespace sola::e2e {
namespace {

ProcessOptions sola_in(const TempDir& dir) { return headless_server(dir.path()); }

TEST(DirLock, SecondServerOnTheSameDataDirectoryRefuses) {
    TempDir dir;
    dir.write("CONFIG.BBS", "; one installation\r\n");
    dir.write("USER.DAT", std::string(85, '\0'));
    auto first = std::make_unique<Process>(sola_in(dir));
    for (int i = 0; i < 500 && !dir.exists("SOLA.LCK") && first->running(); ++i) first->wait(10);
    ASSERT_TRUE(dir.exists("SOLA.LCK"));
    first->wait(300);
    ASSERT_TRUE(first->running());

    Process second(sola_in(dir));
    EXPECT_EQ(second.wait(10000), 1);
    EXPECT_NE(second.err().find("another program is using the data directory"), std::string::npos)
        << second.err();
    EXPECT_TRUE(first->running());

    first->signal(SIGTERM);
    EXPECT_EQ(first->wait(10000), 0);
    first.reset();

    // The lock went with the process: the next start takes it.
    Process third(sola_in(dir));
    third.wait(1000);
    EXPECT_TRUE(third.running()) << third.err();
    third.signal(SIGTERM);
    EXPECT_EQ(third.wait(10000), 0);
}

}  // namespace
}  // namespace sola::e2e
