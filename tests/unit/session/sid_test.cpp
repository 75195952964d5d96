// System identifier lines of partner BBSs: which lines count as one and
// which feature field they carry.
#include <gtest/gtest.h>

#include <string>

#include "server/session/command_loop.h"

namespace sola {
namespace {

TEST(Sid, FeatureFieldIsTheTextAfterTheLastDash) {
    struct SidCase {
        const char* line;
        bool sid;
        const char* features;
    };
    const SidCase cases[] = {
        {"[ABC-1.0-BFHM$]", true, "BFHM$]"},
        {"[ABC-1.0-HM$]", true, "HM$]"},
        {"[SOLA-1.98h-FH$]", true, "FH$]"},
        {"[FBB$]", true, "FBB$]"},  // no dash: everything after "["
        {"[ABC-1.0-BFHM]", false, ""},
        {"[ABC-1.0-BFHM$] ", false, ""},
        {"[", false, ""},
    };
    for (const SidCase& c : cases) {
        SCOPED_TRACE(c.line);
        std::string features;
        EXPECT_EQ(SIDFEATURES(c.line, features), c.sid);
        if (c.sid) {
            EXPECT_EQ(features, c.features);
        }
    }
}

}  // namespace
}  // namespace sola
