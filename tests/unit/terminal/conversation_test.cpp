// The conversation: keys to the selected channel with their echo, received
// bytes on the screen, the command keys that select a channel or its
// speed, the status window, and the start.
#include <gtest/gtest.h>

#include "terminal/status_window.h"
#include "terminal/terminal_bench.h"
#include "terminal/terminal_channels.h"

namespace sola::kotori::testing {
namespace {

using Conversation = TerminalBench;

// The digits are binary despite the name, with leading zeros kept: 85h is 128 + 4 + 1 and so gives
// 10000101.
TEST(Hexstr, BitsHighestFirst) {
    const struct {
        std::uint8_t b;
        const char* digits;
    } cases[] = {{0x00, "00000000"}, {0x01, "00000001"}, {0x85, "10000101"}, {0xFF, "11111111"}};
    for (const auto& c : cases) EXPECT_EQ(HEXSTR(c.b).str(), c.digits) << int(c.b);
}

TEST_F(Conversation, KeysGoToTheSelectedChannelAndPrintablesAreEchoed) {
    struct Case {
        const char* name;
        std::string keys;
        std::string sent;  // on channel 2
        std::string echo;  // first conversation line
    };
    const Case cases[] = {
        {"printable", "ab", "ab", "ab"},
        {"control keys are sent but not shown", "a\x01\x03z", "a\x01\x03z", "az"},
        {"a line feed is sent as it is", "a\nb", "a\nb", "ab"},
        {"two-byte character", "\x82\xA0", "\x82\xA0", "\x82\xA0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLRSCR();
        type(c.keys);
        EXPECT_EQ(tnc(2).take_sent(), c.sent);
        // Rows come back with trailing blanks cut, so the text up to the first line end is exactly
        // the echo.
        EXPECT_EQ(conversation().substr(0, conversation().find('\n')), c.echo);
    }
}

TEST_F(Conversation, CarriageReturnIsSentAndStartsANewScreenLine) {
    type("ab\rc");
    // The CR ends the row on the screen but goes out as it is, without an added line feed.
    EXPECT_EQ(tnc(2).take_sent(), "ab\rc");
    EXPECT_EQ(conversation().substr(0, 5), "ab\nc\n");
}

// WHEREY counts from the top of the conversation window, which is screen row 6, so adding 5 gives
// the screen row that colour_at expects. Sent bytes are taken at every step, which keeps one
// step's output out of the next.
TEST_F(Conversation, EscapeDigitSelectsTheChannelAndItsColour) {
    // The colour of the character just echoed, left of the cursor.
    const auto echoed = [&] { return colour_at(WHEREX() - 1, WHEREY() + 5); };
    type(
        "\x1b"
        "3y");
    EXPECT_EQ(CN, 3);
    EXPECT_EQ(tnc(3).take_sent(), "y");
    EXPECT_EQ(tnc(2).take_sent(), "");
    EXPECT_EQ(echoed(), YELLOW);
    EXPECT_TRUE(shows("CMD>\ny"));
    // Channel 1 has no DEVICE line: the key goes nowhere, the echo is blue.
    type(
        "\x1b"
        "1b");
    EXPECT_EQ(CN, 1);
    EXPECT_EQ(tnc(2).take_sent() + tnc(3).take_sent(), "");
    EXPECT_EQ(echoed(), 1);
    type(
        "\x1b"
        "2w");
    EXPECT_EQ(tnc(2).take_sent(), "w");
    EXPECT_EQ(echoed(), WHITE);
}

TEST_F(Conversation, UnknownCommandKeyDoesNothing) {
    type(
        "\x1b"
        "x");
    EXPECT_EQ(CN, 2);
    EXPECT_EQ(tnc(2).take_sent(), "");
    // The key itself must not be echoed either; a command key that fell through to the
    // conversation would show up here.
    EXPECT_FALSE(shows("x"));
}

TEST_F(Conversation, SpeedPrompt) {
    const struct {
        const char* answer;
        int baud;
    } cases[] = {
        {"2400\r", 2400}, {"4800\r", 4800},
        {"9600\r", 9600}, {"300\r", 1200},  // not a supported speed
        {"fast\r", 9600}, {"\r", 9600},     // not a number: the speed stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Starting from 9600 tells the two outcomes apart: 300 is a number but unsupported and
        // falls to 1200, while "fast" and an empty answer leave 9600 standing.
        SETBAUD(9600);
        type(std::string("\x1b") + "b" + c.answer);
        EXPECT_EQ(tnc(2).baud(), c.baud);
        EXPECT_TRUE(shows("Set Baud (1200,2400,4800):"));
    }
    type(std::string("\x1b") + "B2400\r");  // upper case alike
    EXPECT_EQ(tnc(2).baud(), 2400);
    EXPECT_EQ(tnc(3).baud(), 0) << "only the selected channel changes";
}

TEST_F(Conversation, ReceivedBytesAreShownExceptNul) {
    // The explicit length of 10 keeps the bytes behind the 00h, which would otherwise end the
    // string.
    tnc(2).inject(std::string("ok\0!\r\ncmd:", 10));
    tnc(3).inject("unread");
    type("");
    EXPECT_EQ(conversation().substr(0, 10), "ok!\ncmd:\n\n");
    EXPECT_EQ(tnc(3).waiting(), 6u) << "a channel not selected is not read";
}

TEST_F(Conversation, StatusWindowShowsEveryChannelAndKeepsTheCursor) {
    tnc(3).set_dsr(false);
    tnc(3).set_overrun(true);
    WRITE("abc");
    const int x = WHEREX(), y = WHEREY();
    WRITESTAT();
    // WRITESTAT draws above the conversation window and reports on ports 1 to 3, so the cursor and
    // CN must come out unchanged for the text that follows.
    EXPECT_EQ(WHEREX(), x);
    EXPECT_EQ(WHEREY(), y);
    EXPECT_EQ(CN, 2);
    const auto& m = console_model();
    // Columns 60 to 80 are 21 cells, so the expected strings are padded with blanks to that width.
    const auto row = [&](int r) { return m.row_bytes(m.shown(), r, 60, 80); };
    EXPECT_EQ(row(1), "Channel:2            ");
    EXPECT_EQ(row(2), "Stat:(1)11111111     ");  // no DEVICE1 line: FFh
    EXPECT_EQ(row(3), "Stat:(2)10000101     ");
    // Port 2 reads 85h. Losing DSR takes away 80h and the overrun adds 10h, so port 3 reads 15h,
    // or 00010101.
    EXPECT_EQ(row(4), "Stat:(3)00010101     ");
    EXPECT_EQ(row(5), std::string(21, ' '));
}

TEST_F(Conversation, EveryKeyRefreshesTheStatusWindow) {
    type(
        "\x1b"
        "3");
    const auto& m = console_model();
    EXPECT_EQ(m.row_bytes(m.shown(), 1, 60, 68), "Channel:3");
}

TEST_F(Conversation, QuitEndsTheLoop) {
    EXPECT_EQ(type("\x1b"
                   "q"),
              Turn::Quit);
    EXPECT_EQ(type("\x1b"
                   "Q"),
              Turn::Quit);
}

TEST_F(Conversation, StartWithoutConfigurationHasNoChannels) {
    KOTORISTART();
    EXPECT_EQ(CN, 2);
    WRITESTAT();  // the start draws it before the channels are opened
    const auto& m = console_model();
    // Columns 60 to 67 hold "Stat:(n)", so the eight digits begin at 68.
    for (int r = 2; r <= 4; ++r) EXPECT_EQ(m.row_bytes(m.shown(), r, 68, 75), "11111111");
    EXPECT_TRUE(shows("CONFIG.BBS not found here: no channel"));
    EXPECT_TRUE(shows(TEXT(T::KOTORI_TITLE)));
    // The bench had attached a channel to port 2; the start must have dropped it.
    EXPECT_EQ(PORTCHANNEL(2), nullptr);
}

TEST_F(Conversation, StartReportsADeviceValueItCannotUse) {
    put("CONFIG.BBS", "DEVICE3 ftp://somewhere\r\n");
    KOTORISTART();
    // The file is there, so a bad value must not be reported as a missing configuration.
    EXPECT_FALSE(shows("CONFIG.BBS not found"));
    EXPECT_TRUE(shows("DEVICE3: \"ftp://somewhere\": not a device path")) << conversation();
    EXPECT_EQ(PORTCHANNEL(3), nullptr);
}

}  // namespace
}  // namespace sola::kotori::testing
