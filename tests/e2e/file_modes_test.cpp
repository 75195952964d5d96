// What an installation's files let other local accounts see: nothing. The
// files and directories that solsetup and the server make (the message
// directory, the users, private mail) are 0640 and 0750 even when the sysop
// starts them with the usual umask 022.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/bbs_fixture.h"

namespace sola::e2e {
namespace {

unsigned mode_of(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return static_cast<unsigned>(st.st_mode) & 07777U;
}

TEST(FileModes, NothingIsReadableByOtherAccounts) {
    const mode_t before = ::umask(022);
    BbsFixture bbs({.faster = 10});
    bbs.start();
    auto c = bbs.call("QA1ABC");
    ASSERT_TRUE(c->wait_for(" >\r\n"));
    c->send_line("SP QA2XYZ");
    ASSERT_TRUE(c->wait_for("Subject:\r\n"));
    c->send_line("Private");
    ASSERT_TRUE(c->wait_for("Pse Message #"));
    c->send_line("For your eyes only.");
    c->link().take();
    c->send_line("/EX");
    ASSERT_TRUE(c->wait_for(" >\r\n"));
    ::umask(before);

    ASSERT_TRUE(bbs.dir().exists("msg/MSG3/3")) << "the private mail was stored";
    ASSERT_TRUE(bbs.dir().exists("dat/USER.DAT"));
    // dat/ and msg/ themselves are the test's; everything in them the programs'.
    int seen = 0;
    for (const char* top : {"dat", "msg"}) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(bbs.dir() / top)) {
            const unsigned want = e.is_directory() ? 0750U : 0640U;
            EXPECT_EQ(mode_of(e.path().string()), want) << e.path();
            ++seen;
        }
    }
    EXPECT_GT(seen, 15);
}

}  // namespace
}  // namespace sola::e2e
