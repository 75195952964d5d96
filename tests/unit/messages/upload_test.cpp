// The console's upload form of S: a file's first line becomes the subject,
// the rest the text below the plain header, then the footer of sola.fot;
// program files and missing files are refused.
#include <gtest/gtest.h>

#include <regex>

#include "console_task.h"
#include "server/messages/message_index.h"
#include "server/messages/posting.h"

namespace sola {
namespace {

using testing::ConsoleTask;

// Runs POSTMAIL as the console user with a line that names a local file, then looks at everything
// a posting leaves behind: the message file, its index record, the FWD.BID entry and the screen.
// The number file is preset, so the message's path is known beforehand.
class ConsoleUpload : public ConsoleTask {
  protected:
    void SetUp() override {
        ConsoleTask::SetUp();
        QTHWORD = "JPN ";
        put("SOLA.NUM", "    5\r\n");
    }
};

TEST_F(ConsoleUpload, TheFileBecomesAMessage) {
    // Mixed line ends on purpose: LF and CR LF both have to come out as CR LF.
    put("note.txt", "Field day\nFirst line\r\nSecond line\n");
    put("sola.fot", "-- posted %D --\r\nSysop\r\n");
    const std::string line = "B ALL @ JPN << " + path("note.txt") + "  ";
    run([&] { POSTMAIL(line, "QA9SYS", false); });
    const std::string file = get("MSG5/5");
    const std::regex form(
        "From: QA9SYS@QB1SOL\\.JPN \r\n"
        "To:   ALL@JPN\r\n"
        "Subject: Field day\r\n"
        "\r\n"
        "First line\r\n"
        "Second line\r\n"
        "-- posted \\d\\d [A-Z][a-z][a-z] \\d\\d \\d\\d:\\d\\d --\r\n"
        "Sysop\r\n");
    // A pattern is needed because %D in the footer becomes the current date and time.
    EXPECT_TRUE(std::regex_match(file, form)) << file;
    DIRFILE r;
    ASSERT_TRUE(READDIR("5", r));
    EXPECT_FALSE(r.KILLFLAG);
    EXPECT_EQ(r.SUBJECT.str(), "Field day");
    EXPECT_EQ(r.MAILBID.str(), "NOTE.TXT") << "the name as the upper-cased line gave it";
    EXPECT_EQ(r.SIZE.str(), "  " + std::to_string(file.size()));
    EXPECT_NE(get("FWD.BID").find(" NOTE.TXT\r\n"), std::string::npos);
    EXPECT_EQ(rows_with("Read complete form"), 1);
}

TEST_F(ConsoleUpload, ProgramsAndMissingFilesAreRefused) {
    put("tool.exe", "MZ");
    for (const char* name : {"tool.exe", "missing.txt"}) {
        SCOPED_TRACE(name);
        const std::string line = "B ALL << " + path(name);
        run([&] { POSTMAIL(line, "QA9SYS", false); });
        EXPECT_EQ(rows_with("*** file not found "), 1);
        // Clears the first refusal off the screen; otherwise the second round would count two
        // rows.
        CLRSCR();
    }
    EXPECT_FALSE(exists("MSG5/5"));
    // Number 6 would be used if both files were posted, the first having taken 5.
    EXPECT_FALSE(exists("MSG6/6"));
}

}  // namespace
}  // namespace sola
