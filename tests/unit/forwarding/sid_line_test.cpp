// System identifier lines of partner BBSs: which lines count as one and
// which feature field they carry, and whether that offers the batch.
#include <gtest/gtest.h>

#include <string>

#include "server/forwarding/sid_line.h"

namespace sola {
namespace {

TEST(Sid, FeatureFieldIsTheTextAfterTheLastDashAndAnFOffersTheBatch) {
    struct SidCase {
        const char* line;
        bool sid;
        const char* features;
        bool batch;
    };
    const SidCase cases[] = {
        {"[ABC-1.0-BFHM$]", true, "BFHM$]", true},
        {"[ABC-1.0-HM$]", true, "HM$]", false},
        {"[SOLA-1.98h-FH$]", true, "FH$]", true},
        {"[FBB$]", true, "FBB$]", true},  // no dash: everything after "["
        {"[ABC-1.0-BFHM]", false, "", false},
        {"[ABC-1.0-BFHM$] ", false, "", false},
        {"[", false, "", false},
    };
    for (const SidCase& c : cases) {
        SCOPED_TRACE(c.line);
        std::string features;
        EXPECT_EQ(SIDFEATURES(c.line, features), c.sid);
        if (c.sid) {
            EXPECT_EQ(features, c.features);
            EXPECT_EQ(OFFERSBATCH(features), c.batch);
        }
    }
}

TEST(Sid, OnlyThisSystemsOwnSoftwareKeepsABatchMessageWhole) {
    const struct {
        const char* line;
        bool whole;
    } cases[] = {
        {"[SOLA-1.98h-FH$]", true}, {"[SOLA-2.0-FH$]", true},  {"[FBB-7.0.11-AB1FHMRX$]", false},
        {"[SOLAR-1.0-FH$]", false}, {"[ABC-SOLA-FH$]", false}, {"[FBB$]", false},
    };
    for (const auto& c : cases) EXPECT_EQ(KEEPSMESSAGEWHOLE(c.line), c.whole) << c.line;
}

}  // namespace
}  // namespace sola
