// SOLA.HLP sections and SOLA.INF as the user receives them: which lines of
// a small help file each topic sends, and the answers when a file is
// missing.
#include "server/session/help.h"

#include <gtest/gtest.h>

#include <string>

#include "common/console.h"
#include "common/soladef.h"
#include "common/texts.h"
#include "platform/console/screen_model.h"
#include "session/session_bench.h"

namespace sola {
namespace {

// CR LF line ends as a DOS editor wrote them; the last line has none.
const std::string HLP =
    "Preamble one\r\n"
    "Preamble two\r\n"
    "@_@\r\n"
    "General help\r\n"
    "@_R\r\n"
    "Read help\r\n"
    "R line 2\r\n"
    "@_S\r\n"
    "Send help\r\n"
    "@ a line that only ends the section\r\n"
    "not sent\r\n"
    "@_Z\r\n"
    "Last section\r\n"
    "Last line";

const std::string PREAMBLE = " \rPreamble one\rPreamble two\r";

struct HelpCase {
    const char* name;
    std::string file;
    std::string topic;
    std::string sent;
};

class Help : public testing::SessionBench {};

TEST_F(Help, TopicsSendTheirSection) {
    const HelpCase cases[] = {
        {"H alone: the general section, no blank line, no preamble", HLP, "", "General help\r"},
        {"H and blanks is H alone", HLP, " ", "General help\r"},
        {"a letter: blank line, preamble, section", HLP, "R", PREAMBLE + "Read help\rR line 2\r"},
        {"lower case is the same letter", HLP, "r", PREAMBLE + "Read help\rR line 2\r"},
        {"any line beginning with @ ends a section", HLP, "S", PREAMBLE + "Send help\r"},
        {"the last section runs to the last line", HLP, "Z",
         PREAMBLE + "Last section\rLast line\r"},
        {"a letter without a section: the preamble only", HLP, "Q", PREAMBLE},
        {"two letters", HLP, "RE", std::string(SYNTAXERROR) + "\r"},
        {"the first marker is never a topic's", "@_R\nfirst\n@_R\nsecond\n", "R", " \rsecond\r"},
        {"a file with no general section", "@_R\nread\n", "", ""},
    };
    for (const HelpCase& c : cases) {
        SCOPED_TRACE(c.name);
        put("SOLA.HLP", c.file);
        HELP(c.topic);
        EXPECT_EQ(sent(), c.sent);
    }
}

TEST_F(Help, MissingHelpFileTellsOnlyTheConsole) {
    SHOWBANK(0);
    CLRSCR();
    CRTF = 1;
    HELP("");
    EXPECT_EQ(sent(), "");
    EXPECT_NE(console_model().row_bytes(0, 1).find(TEXT(T::HELP_MISSING)), std::string::npos);
}

TEST_F(Help, InformationFile) {
    HELP("");  // no file yet
    sent();
    INFORMATION();
    EXPECT_EQ(sent(), TEXT(T::INFO_MISSING) + "\r");
    put("SOLA.INF", "QB1SOL BBS\n\x93\x8C\x8B\x9E\n\nend\n");
    INFORMATION();
    EXPECT_EQ(sent(), "QB1SOL BBS\r\x93\x8C\x8B\x9E\r\rend\r");
}

}  // namespace
}  // namespace sola
