// A message text sent to the console: the page pause after the 8th line and
// then every 20, Q ending the rest with an empty line, and the raw form.
#include "server/messages/message_sender.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "console_task.h"

namespace sola {
namespace {

using testing::ConsoleTask;

class ConsoleSender : public ConsoleTask {
  protected:
    void lines(int n) {
        std::string text;
        for (int i = 1; i <= n; ++i) {
            char line[32];
            std::snprintf(line, sizeof line, "Line %02d\r\n", i);
            text += line;
        }
        put("MSG1/1", text);
    }
};

TEST_F(ConsoleSender, PausesAfterTheEighthAndTheTwentyEighthLine) {
    MORE = true;
    lines(40);
    // A blank goes on at the first pause, Q ends at the second.
    console_feed_keys(" Q");
    run([this] { SENDMAILTEXT(path("MSG1/1"), true); });
    EXPECT_EQ(rows_with("Line 28"), 1);
    EXPECT_EQ(rows_with("Line 29"), 0);
    EXPECT_EQ(rows_with("--more--"), 0) << "the prompt is wiped";
}

TEST_F(ConsoleSender, WithoutPausesEverythingIsShown) {
    MORE = false;
    lines(40);
    run([this] { SENDMAILTEXT(path("MSG1/1"), true); });
    EXPECT_EQ(rows_with("Line 40"), 1);
}

TEST_F(ConsoleSender, MissingFile) {
    run([this] { SENDMAILTEXT(path("MSG1/none"), false); });
    EXPECT_EQ(rows_with("*** file not found."), 1);
}

}  // namespace
}  // namespace sola
