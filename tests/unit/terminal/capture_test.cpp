// Capture: D opens the file, every received byte goes into it, D closes it.
#include <gtest/gtest.h>

#include "terminal/terminal_bench.h"

namespace sola::kotori::testing {
namespace {

using Capture = TerminalBench;

// The old file is longer than what is captured here, so the exact comparison at the end also shows
// that opening starts the file afresh: a leftover tail would fail it.
TEST_F(Capture, DTwiceCapturesEveryReceivedByte) {
    put("log.txt", "an older capture, longer than the new one\r\n");
    type(
        "\x1b"
        "dlog.txt\r");
    EXPECT_TRUE(DOWN_FLAG);
    EXPECT_TRUE(shows(TEXT(T::KOTORI_REC_ASK) + "log.txt\nIOResult=0\n")) << conversation();
    const std::string received("cmd:\0\xff\x82\xa0\r\n", 9);
    tnc(2).inject(received);
    // With no keys queued the loop is still turned until idle, which is what moves the injected
    // bytes from the channel into the file.
    type("");
    tnc(3).inject("not selected");
    type("typed");  // what is typed is not captured
    type(
        "\x1b"
        "D");
    EXPECT_FALSE(DOWN_FLAG);
    EXPECT_TRUE(shows(TEXT(T::KOTORI_REC_END)));
    EXPECT_EQ(get("log.txt"), received);

    tnc(2).inject("after");
    type("");
    EXPECT_EQ(get("log.txt"), received) << "capture is off";
}

TEST_F(Capture, ANameThatCannotBeCreatedLeavesCaptureOff) {
    std::filesystem::create_directory("adir");
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"nodir/log.txt", "IOResult=2"},  // ENOENT
        {"adir", "IOResult=21"},          // EISDIR
        {"", "IOResult=2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The screen is cleared per case, because two cases expect the same IOResult and an older
        // line would satisfy the check.
        CLRSCR();
        type(std::string("\x1b") + "d" + c.name + "\r");
        EXPECT_FALSE(DOWN_FLAG);
        EXPECT_TRUE(shows(c.shown)) << conversation();
    }
}

TEST_F(Capture, QuitClosesTheFile) {
    type(
        "\x1b"
        "dq.txt\r");
    tnc(2).inject("kept");
    type("");
    ASSERT_EQ(type("\x1b"
                   "q"),
              Turn::Quit);
    // TearDown, which also calls CLOSECAPTURE, has not run yet, so the bytes must be on disk once
    // the quit turn returns.
    EXPECT_EQ(get("q.txt"), "kept");
}

}  // namespace
}  // namespace sola::kotori::testing
