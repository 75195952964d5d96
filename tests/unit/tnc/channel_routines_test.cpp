// The channel routines on an in-memory channel: the rules each kind of
// device changes, the status byte, speeds, hold and release, and what the
// console monitor shows.
#include "server/tnc/channel_routines.h"

#include <gtest/gtest.h>

#include "common/console.h"
#include "common/soladef.h"
#include "platform/console/screen_model.h"
#include "platform/serial/memory_channel.h"
#include "server/core/scheduler.h"

namespace sola {
namespace {

// Apart from the last test no scheduler runs: CN is set by hand before the routines are called,
// and CRTF picks the port whose traffic the monitor shows. The channel attached to port 1 keeps
// its bytes in memory, so a test injects input, sets the line states and takes what was sent
// without a device.
class ChannelRoutines : public ::testing::Test {
  protected:
    void SetUp() override {
        INITSOLADEF();
        CONSOLEINIT(ConsoleMode::Memory);
        auto owned = std::make_unique<platform::MemoryChannel>();
        ch = owned.get();
        ATTACHCHANNEL(1, std::move(owned));
        CN = 1;
        CRTF = 1;
        KINDOFTNC[1] = 1;
        BAUDRATE[1] = 9600;
    }
    // The three ports are detached and CN and CRTF go back to 0, since this state is global and
    // would leak into the next test.
    void TearDown() override {
        for (int p = 1; p <= 3; ++p) ATTACHCHANNEL(p, nullptr);
        CN = 0;
        CRTF = 0;
    }
    static const platform::ScreenModel& screen() { return console_model(); }
    static int colour_at(int x, int y) {
        return screen().cell(screen().shown(), x, y).attr & platform::COLOUR_MASK;
    }
    // A blank row gives an empty string: find_last_not_of returns npos, and adding 1 wraps to 0.
    static std::string row(int y) {
        std::string r = screen().row_bytes(screen().shown(), y);
        return r.substr(0, r.find_last_not_of(' ') + 1);
    }
    static int cursor_x() { return WHEREX(); }

    // Not owned: ATTACHCHANNEL took the channel over, so this pointer dangles once port 1 is given
    // another one or nullptr.
    platform::MemoryChannel* ch = nullptr;
};

// The first line of flags is the input, set on the channel and in CONN; the second holds what
// LINKON, TNCPRESENT and DSRON must answer.
struct KindCase {
    const char* name;
    int kind;
    bool exists, dcd, dsr, conn;
    bool linkon, tncpresent, dsron;
    const char* sent;  // what SENDCHAR lets through of 01h 'A' LF CR
};

// Carrier alone makes a link for kind 1, kind 2 needs carrier and CONN together, and kind 255
// takes either. Kind 4 counts as present without DSR, where the other kinds need it. LF is dropped
// throughout, and kind 255 drops 01h as well. A missing channel sends nothing, whatever the flags
// say.
TEST_F(ChannelRoutines, KindRules) {
    const KindCase cases[] = {
        {"tnc, carrier and DSR", 1, true, true, true, false, true, true, true,
         "\x01"
         "A\r"},
        {"tnc, no carrier, no DSR", 1, true, false, false, true, false, false, false, ""},
        {"tnc, DSR but no carrier", 1, true, false, true, true, false, true, true,
         "\x01"
         "A\r"},
        {"unlisted kind acts as 1", 7, true, true, false, false, true, false, false, ""},
        {"kind 2, carrier without CONN", 2, true, true, true, false, false, true, true,
         "\x01"
         "A\r"},
        {"kind 2, carrier and CONN", 2, true, true, true, true, true, true, true,
         "\x01"
         "A\r"},
        {"kind 2, CONN without carrier", 2, true, false, true, true, false, true, true,
         "\x01"
         "A\r"},
        {"kind 4 without DSR still sends", 4, true, false, false, false, false, true, true,
         "\x01"
         "A\r"},
        {"kind 255, CONN without carrier", 255, true, false, true, true, true, true, true, "A\r"},
        {"kind 255, carrier without CONN", 255, true, true, true, false, true, true, true, "A\r"},
        {"kind 255, neither", 255, true, false, true, false, false, true, true, "A\r"},
        {"kind 255 without DSR", 255, true, false, false, true, true, false, false, ""},
        {"missing channel with DSR", 1, false, true, true, true, false, false, false, ""},
        {"missing channel, kind 4", 4, false, false, true, false, false, true, true, ""},
        {"missing channel, kind 255 with CONN", 255, false, false, true, true, true, false, false,
         ""},
    };
    for (const auto& c : cases) {
        CLAIMLINK();  // each row is a link of its own
        KINDOFTNC[1] = static_cast<std::uint8_t>(c.kind);
        ch->set_exists(c.exists);
        ch->set_dcd(c.dcd);
        ch->set_dsr(c.dsr);
        CONN[1] = c.conn;
        EXPECT_EQ(LINKON(), c.linkon) << c.name;
        EXPECT_EQ(TNCPRESENT(), c.tncpresent) << c.name;
        EXPECT_EQ(DSRON(), c.dsron) << c.name;
        if (!c.exists) {
            EXPECT_EQ(GETSTAT(), 0xFF) << c.name;
        }
        // The literal is split after 01h because A is a hex digit and would be read as part of the
        // escape.
        for (char b : std::string("\x01"
                                  "A\n\r"))
            SENDCHAR(b, false);
        EXPECT_EQ(ch->take_sent(), c.sent) << c.name;
    }
}

// A station that connects the moment the old one has gone brings the
// carrier straight back: that is a new link, not the session's.
TEST_F(ChannelRoutines, ALinkEndsAtItsFirstLossOfCarrier) {
    for (const int kind : {1, 2, 255}) {
        SCOPED_TRACE(kind);
        KINDOFTNC[1] = static_cast<std::uint8_t>(kind);
        // Kind 2 has a link only with CONN set; for the others it stays off so that the carrier
        // alone decides.
        CONN[1] = kind == 2;
        CLAIMLINK();
        // A carrier that is missing before LINKON has seen one does not end the link, so a call
        // can still come up.
        ch->set_dcd(false);
        EXPECT_FALSE(LINKON()) << "dialling: no carrier yet";
        ch->set_dcd(true);
        EXPECT_TRUE(LINKON());
        ch->set_dcd(false);
        EXPECT_FALSE(LINKON());
        ch->set_dcd(true);
        EXPECT_FALSE(LINKON()) << "the next caller's carrier";
        CLAIMLINK();
        EXPECT_TRUE(LINKON());
        ch->set_dcd(false);  // gone and back between two looks
        // No LINKON call falls between the two changes, so the level alone would look unbroken;
        // the loss has to be remembered until the next CLAIMLINK.
        ch->set_dcd(true);
        EXPECT_FALSE(LINKON());
    }
}

TEST_F(ChannelRoutines, ConsoleAnswersForTheKeyboardAndScreen) {
    // With CN at 0 the checks answer true, the byte sent does not reach port 1, and the selector
    // is 0 instead of a port code.
    CN = 0;
    EXPECT_TRUE(LINKON());
    EXPECT_TRUE(RSREADY());
    EXPECT_TRUE(CTSON());
    SENDCHAR('A', true);
    EXPECT_EQ(ch->take_sent(), "");
    EXPECT_EQ(CHANNEL(0x0300), 0);
}

TEST_F(ChannelRoutines, ChannelSelector) {
    // Port 1 leaves the code as it is and each port further on adds 0800h: port 3 gives 0300h + 2
    // * 0800h = 1300h.
    const std::pair<int, std::uint16_t> cases[] = {{1, 0x0300}, {2, 0x0B00}, {3, 0x1300}};
    for (auto [port, code] : cases) {
        CN = static_cast<std::uint8_t>(port);
        EXPECT_EQ(CHANNEL(0x0300), code) << port;
    }
}

TEST_F(ChannelRoutines, StatusByte) {
    EXPECT_EQ(GETSTAT(), 0x85);  // ready, empty, DSR
    ch->set_overrun(true);
    // The overrun sets 10h on top of 85h.
    EXPECT_EQ(GETSTAT(), 0x95);
    ch->set_overrun(false);
    ch->set_dsr(false);
    ch->set_busy(true);
    // Without DSR the 80h goes, and a busy transmitter clears the remaining 05h, leaving 0.
    EXPECT_EQ(GETSTAT(), 0x00);
    EXPECT_FALSE(RSREADY());
    ch->set_busy(false);
    ch->set_cts(false);
    EXPECT_FALSE(CTSON());
}

TEST_F(ChannelRoutines, UnsupportedSpeedRunsAt1200) {
    // A value outside the four supported speeds falls to 1200, whether too low, too high or
    // negative.
    const std::pair<int, int> cases[] = {{300, 1200},  {1200, 1200},  {2400, 2400}, {4800, 4800},
                                         {9600, 9600}, {19200, 1200}, {-1, 1200}};
    for (auto [asked, runs] : cases) {
        SETBAUD(asked);
        EXPECT_EQ(ch->baud(), runs) << asked;
    }
}

TEST_F(ChannelRoutines, OpenSetsUpTheChannelAtThePortSpeed) {
    BAUDRATE[1] = 4800;
    // Overrun, old input and a hold are in place before RSOPEN, so the checks below show that it
    // clears all three.
    ch->set_overrun(true);
    ch->inject("stale");
    RSHOLD();
    RSOPEN();
    EXPECT_EQ(ch->baud(), 4800);
    EXPECT_TRUE(ch->flow_control());
    EXPECT_FALSE(ch->held());
    EXPECT_FALSE(ch->overrun());
    EXPECT_FALSE(RSLOC());
}

TEST_F(ChannelRoutines, PortWithoutUsableDeviceHasNoChannel) {
    // 70000 is above 65535, the highest TCP port, and the last entry looks like a device path but
    // cannot be opened.
    const char* values[] = {"", "ftp://x:1", "tcp://nohost", "rfc2217://h:70000",
                            "/nonexistent/ttyX"};
    for (const char* v : values) {
        // RSOPEN keeps a channel that is already attached, so the port is emptied first to make it
        // turn to DEVICE. From here on ch points to a destroyed channel and must not be used.
        ATTACHCHANNEL(1, nullptr);
        DEVICE[1] = v;
        RSOPEN();
        EXPECT_EQ(PORTCHANNEL(1), nullptr) << v;
        EXPECT_EQ(GETSTAT(), 0xFF) << v;
        SENDCHAR('A', false);  // must not wait
    }
    EXPECT_NE(row(1).find("DEVICE1"), std::string::npos);
}

TEST_F(ChannelRoutines, HeldChannelSendsNothingUntilReleased) {
    SENDCHAR('a', false);
    RSHOLD();
    EXPECT_TRUE(ch->held());
    EXPECT_FALSE(RSREADY());
    ch->write_byte('b');  // whatever reaches a held channel waits
    EXPECT_EQ(ch->take_sent(), "a");
    RSRELEASE();
    EXPECT_EQ(ch->take_sent(), "b");
    SENDCHAR('c', false);
    EXPECT_EQ(ch->take_sent(), "c");
}

TEST_F(ChannelRoutines, ReadcharReturnsEveryByteAsReceived) {
    // The length of 7 keeps the bytes behind the 00h, and the split keeps the a out of the FFh
    // escape. 1Ah, 08h and 09h are drawn specially when shown, yet the caller gets them unchanged.
    ch->inject(
        std::string("\x1A\x07\x08\x09\x00\xFF"
                    "a",
                    7));
    std::string got;
    while (RSLOC()) got += READCHAR(true);
    EXPECT_EQ(got, std::string("\x1A\x07\x08\x09\x00\xFF"
                               "a",
                               7));
}

TEST_F(ChannelRoutines, EofMarkShowsInGreen) {
    ch->inject("\x1A");
    EXPECT_EQ(READCHAR(true), '\x1A');
    EXPECT_EQ(row(1), "[EOF]");
    for (int x = 1; x <= 5; ++x) EXPECT_EQ(colour_at(x, 1), GREEN);
    // The drawing colour goes back to white after the mark; otherwise later text would turn green.
    EXPECT_EQ(screen().colour(), WHITE);
}

TEST_F(ChannelRoutines, ShownColourFollowsConn) {
    ch->inject("ab");
    // CONN is looked at per byte read, not when the byte arrives: both bytes are waiting before it
    // changes.
    CONN[1] = true;
    READCHAR(true);
    CONN[1] = false;
    READCHAR(true);
    EXPECT_EQ(row(1), "ab");
    EXPECT_EQ(colour_at(1, 1), CYAN);
    EXPECT_EQ(colour_at(2, 1), WHITE);
}

TEST_F(ChannelRoutines, OtherTasksTrafficIsNotShown) {
    // The routines act for port 1 while port 2 is the one shown, so passing true is not enough to
    // reach the screen.
    CRTF = 2;
    ch->inject(
        "\x1A"
        "x\x08\t");
    while (RSLOC()) READCHAR(true);
    SENDCHAR('y', true);
    SENDCHAR('\r', true);
    EXPECT_EQ(row(1), "");
    EXPECT_EQ(cursor_x(), 1);
}

TEST_F(ChannelRoutines, OverrunIsClearedAndShownOnlyOnTheShownPort) {
    for (const bool shown : {true, false}) {
        CONSOLEINIT(ConsoleMode::Memory);
        CRTF = shown ? 1 : 0;
        ch->set_overrun(true);
        ch->inject("x");
        // The false argument does not silence the overrun message, and clearing the error loses no
        // input: the x is still returned.
        EXPECT_EQ(READCHAR(false), 'x');
        EXPECT_FALSE(ch->overrun());
        // Nothing in the fixture sets the channel's own speed, yet after the overrun it runs at
        // BAUDRATE[1].
        EXPECT_EQ(ch->baud(), 9600);
        if (shown) {
            EXPECT_EQ(row(1), "*** Over run Error");
            EXPECT_EQ(colour_at(1, 1), RED);
            EXPECT_EQ(WHEREY(), 2);
        } else {
            CRTF = 1;  // look at the screen as port 1 would
            EXPECT_EQ(row(1), "");
        }
    }
}

TEST_F(ChannelRoutines, EraseAndTab) {
    struct Case {
        const char* name;
        int start_col;
        char c;
        int end_col;
        const char* row;
    };
    // A tab moves to the next multiple of 8 and writes blanks on the way: from column 8 to 16,
    // leaving abcd alone, and from column 1 to 8, wiping it out. A backspace at column 4 blanks
    // column 3 and stops there.
    const Case cases[] = {
        {"backspace at column 1 changes nothing", 1, '\x08', 1, "abcd"},
        {"backspace erases the column before", 4, '\x08', 3, "ab d"},
        {"tab from column 8 writes 8 blanks", 8, '\t', 16, "abcd"},
        {"tab from column 1 writes 7 blanks", 1, '\t', 8, ""},
    };
    for (const auto& c : cases) {
        for (const bool sending : {false, true}) {
            CONSOLEINIT(ConsoleMode::Memory);
            WRITE("abcd");
            GOTOXY(c.start_col, 1);
            // Reading and sending must draw alike, so both paths run on the same case.
            if (sending) {
                SENDCHAR(c.c, true);
            } else {
                ch->inject(std::string(1, c.c));
                READCHAR(true);
            }
            EXPECT_EQ(cursor_x(), c.end_col) << c.name << (sending ? " sent" : " read");
            EXPECT_EQ(row(1), c.row) << c.name << (sending ? " sent" : " read");
        }
    }
}

TEST_F(ChannelRoutines, SentBytesShownOnTheMonitor) {
    for (char c : std::string("A\x01\x1B\x0C\x0E"
                              "B\rC",
                              8))
        SENDCHAR(c, true);
    EXPECT_EQ(ch->take_sent(), std::string("A\x01\x1B\x0C\x0E"
                                           "B\rC",
                                           8));
    // 01h and 0Eh go to the channel but not to the screen, ESC and form feed are drawn as
    // characters, and the CR moves C to the next row.
    EXPECT_EQ(row(1),
              "A\x1B\x0C"
              "B");
    EXPECT_EQ(row(2), "C");
}

TEST_F(ChannelRoutines, ConsoleKeysSkipFormFeed) {
    CN = 0;
    CRTF = 0;
    console_feed_keys(
        "\x0C"
        "a\r");
    // The form feed is swallowed without being returned, and the a is echoed although the argument
    // is false.
    EXPECT_EQ(READCHAR(false), 'a');
    EXPECT_EQ(READCHAR(false), '\r');
    EXPECT_EQ(row(1), "a");
    EXPECT_EQ(colour_at(1, 1), CYAN);
    EXPECT_EQ(WHEREY(), 2);
}

TEST_F(ChannelRoutines, CrtoutEndsTheLineForALoneCrOnAPort) {
    CRTOUT("ab", YELLOW);
    CRTOUT("\r", WHITE);
    // An empty string must not start a row; cd would then land on row 3.
    CRTOUT("", RED);
    CRTOUTLN("cd", RED);
    EXPECT_EQ(row(1), "ab");
    EXPECT_EQ(colour_at(1, 1), YELLOW);
    EXPECT_EQ(row(2), "cd");
    EXPECT_EQ(colour_at(1, 2), RED);
    EXPECT_EQ(WHEREY(), 3);
    EXPECT_EQ(screen().colour(), WHITE);
}

// Port 1 waits to send on a busy transmitter; port 2 frees it after a few
// turns. Waiting without yielding would never let port 2 run.
platform::MemoryChannel* busy_port = nullptr;
// Kept at file scope because the task function takes no arguments; the test resets it before
// creating the tasks.
int freed_after = 0;
bool sent_done = false;

// The body never returns. SENDCHAR keeps port 1 waiting inside the loop over several turns, and
// the flag is set once port 2 has freed the transmitter on its third turn.
void yielding_task() {
    for (;;) {
        if (CN == 1 && !sent_done) {
            SENDCHAR('a', false);
            sent_done = true;
        } else if (CN == 2 && ++freed_after == 3) {
            busy_port->set_busy(false);
        }
        NEXTTASK();
    }
}

TEST_F(ChannelRoutines, WaitingToSendLetsTheOtherTasksRun) {
    busy_port = ch;
    freed_after = 0;
    sent_done = false;
    ch->set_busy(true);
    for (int n = 0; n < 5; ++n) CREATETASK(&yielding_task, n);
    // The limit of 100 ends the loop if the waiting task yields but never gets its byte out.
    for (int cycle = 0; cycle < 100 && !sent_done; ++cycle) SWITCHTASK();
    // The tasks loop forever, so they are dropped rather than awaited.
    DROPTASKS();
    EXPECT_TRUE(sent_done);
    EXPECT_GE(freed_after, 3);  // it waited for the transmitter
    EXPECT_EQ(ch->take_sent(), "a");
}

}  // namespace
}  // namespace sola
