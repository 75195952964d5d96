// The setup tool's own reading of CONFIG.BBS: three keys by their first
// three characters, the value from the fifth character on.
#include "tools/setup/solsetup.h"

#include <gtest/gtest.h>

#include <string>

namespace sola::solsetup {
namespace {

TEST(SetupConfig, LineForms) {
    struct Case {
        const char* line;
        const char* dat;
        const char* msg;
        const char* call;
    } const cases[] = {
        {"DAT B:\\BBS\\DAT\\", "B:\\BBS\\DAT\\", "", ""},
        {"DAT\t\tB:\\BBS\\DAT\\", "B:\\BBS\\DAT\\", "", ""},  // the same as one blank
        {"DATA B:\\X\\", "B:\\X\\", "", ""},                  // the fifth character is the blank
        {"DAT \t B:\\X\\ ", "B:\\X\\ ", "", ""},              // trailing blanks stay
        {"MSG msg/", "", "msg/", ""},
        {"BBS QA1AB-1", "", "", "QA1AB-"},  // cut to six characters
        {"BBS QA1", "", "", "QA1"},
        {"BBS", "", "", ""},
        {";DAT B:\\X\\", "", "", ""},  // a comment
        {"dat B:\\X\\", "", "", ""},   // keys are upper case
        {"NAME Sample BBS", "", "", ""},
        {"DAT 0123456789012345678901234567890123456789", "01234567890123456789012345678901234567",
         "", ""},  // cut to 38
    };
    for (const Case& c : cases) {
        SETUPVALUES v;
        CONFIGLINE(c.line, v);
        EXPECT_EQ(v.PATHDAT, c.dat) << c.line;
        EXPECT_EQ(v.PATHMSG, c.msg) << c.line;
        EXPECT_EQ(v.CALL, c.call) << c.line;
    }
}

TEST(SetupConfig, ALaterLineReplacesAnEarlierOne) {
    SETUPVALUES v;
    CONFIGLINE("DAT a/", v);
    CONFIGLINE("DAT b/", v);
    EXPECT_EQ(v.PATHDAT, "b/");
}

}  // namespace
}  // namespace sola::solsetup
