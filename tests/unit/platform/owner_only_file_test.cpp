// A secret's file is read only while its mode gives nothing to the group
// or to others; a symbolic link is not followed.
#include "platform/owner_only_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace sola::platform {
namespace {

TEST(OwnerOnlyFile, ModeDecides) {
    char tmpl[] = "/tmp/sola-owner-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    const std::string file = dir + "/SYSOP.KEY";
    std::ofstream(file) << "JA1SYS secret\n";
    const struct {
        unsigned mode;
        OWNERONLY result;
    } cases[] = {
        {0600, OWNERONLY::READ},           {0400, OWNERONLY::READ},
        {0640, OWNERONLY::OPEN_TO_OTHERS}, {0604, OWNERONLY::OPEN_TO_OTHERS},
        {0620, OWNERONLY::OPEN_TO_OTHERS},  // another account could write one in
        {0644, OWNERONLY::OPEN_TO_OTHERS},
    };
    for (const auto& c : cases) {
        ::chmod(file.c_str(), c.mode);
        std::string text;
        unsigned mode = 0;
        EXPECT_EQ(read_owner_only(file, text, mode), c.result) << std::oct << c.mode;
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(text, c.result == OWNERONLY::READ ? "JA1SYS secret\n" : "") << std::oct << c.mode;
    }
    ::chmod(file.c_str(), 0600);
    std::string text;
    unsigned mode = 0;
    ::symlink(file.c_str(), (dir + "/LINK.KEY").c_str());
    EXPECT_EQ(read_owner_only(dir + "/LINK.KEY", text, mode), OWNERONLY::UNREADABLE);
    EXPECT_EQ(read_owner_only(dir + "/NONE.KEY", text, mode), OWNERONLY::MISSING);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sola::platform
