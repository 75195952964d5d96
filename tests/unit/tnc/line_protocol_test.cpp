// Lines to and from the user of a port: what READLINE hands out for the
// bytes a caller or a TNC sends, how the input time-out ends a wait, and
// what SENDTEXT and SENDLINE put on the line.
#include "server/tnc/line_protocol.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/soladef.h"
#include "platform/clock.h"
#include "platform/console/screen_model.h"
#include "platform/io_wait.h"
#include "tnc/port_harness.h"

namespace sola {
namespace {

using testing::PortHarness;

struct LineCase {
    const char* name;
    std::string input;
    std::vector<std::string> lines;  // one READLINE call each
    std::string left;                // LINEBUF afterwards
};

// An idle port: the TNC's lines, read as they come, without time-out.
TEST(ReadLine, IdlePortAssemblesLines) {
    const std::string a255(255, 'a');
    const LineCase cases[] = {
        {"backspace removes the last byte", "AB\bC\r", {"AC"}, ""},
        {"backspace on an empty line", "\b\bA\r", {"A"}, ""},
        {"backspace removes a two-byte character whole", "X\x82\xA0\b\r", {"X"}, ""},
        // 8B9Eh ends in a byte that is also a lead byte: only the A goes.
        {"backspace after a kanji keeps the kanji",
         "\x93\x8C\x8B\x9E"
         "A\b\r",
         {"\x93\x8C\x8B\x9E"},
         ""},
        {"tab and Ctrl-Z never reach the line", "A\tB\x1A\r", {"AB"}, ""},
        {"line feeds are dropped", "AB\r\nCD\r", {"AB", "CD"}, ""},
        {"255 bytes without CR make a line", a255, {a255}, ""},
        {"the rest of a longer line starts the next", a255 + "xyz", {a255, ""}, "xyz"},
        {"a partial line waits in LINEBUF", "cmd:", {""}, "cmd:"},
        {"a report after a prompt is one line",
         "cmd:*** CONNECTED to QA1ABC\r",
         {"cmd:*** CONNECTED to QA1ABC"},
         ""},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        PortHarness h;
        h.tnc().inject(c.input);
        std::vector<std::string> got;
        h.run([&] {
            for (std::size_t i = 0; i < c.lines.size(); ++i) {
                std::string line;
                READLINE(line);
                got.push_back(line);
            }
        });
        EXPECT_EQ(got, c.lines);
        EXPECT_EQ(LINEBUF[1].str(), c.left);
        EXPECT_FALSE(TIMEOUTFLG[1]);
    }
}

struct SessionCase {
    const char* name;
    std::string input;
    bool carrier;
    std::string line;
    bool timed_out;
};

// A logged-in caller: the wait is bounded by the input time-out, and a
// line that has begun cannot hold the port when the caller stops or goes.
TEST(ReadLine, SessionEndsWaitsByTimeOutOrLinkLoss) {
    const SessionCase cases[] = {
        {"a whole line", "HELLO\r", true, "HELLO", false},
        {"silence times out", "", true, "", true},
        {"a caller who stops in mid-line times out", "HEL", true, "", true},
        {"a link lost in mid-line ends the wait", "HEL", false, "", false},
    };
    for (const SessionCase& c : cases) {
        SCOPED_TRACE(c.name);
        PortHarness h;
        CONN[1] = true;
        h.tnc().set_dcd(c.carrier);
        h.tnc().inject(c.input);
        std::string line = "unchanged";
        h.run([&] { READLINE(line); });
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(TIMEOUTFLG[1], c.timed_out);
        EXPECT_EQ(LINEBUF[1].str(), "") << "the partial line is dropped";
    }
}

// The time-out of a begun line counts from its last byte: a slow typist
// whose whole line takes longer than the time-out is still heard.
TEST(ReadLine, SlowTypistIsNotTimedOut) {
    PortHarness h;  // time-out 1.2 s
    CONN[1] = true;
    h.tnc().set_dcd(true);
    const std::string keys = "SLOW\r";
    std::size_t typed = 0;
    auto last = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    std::string line;
    bool done = false;
    h.run(
        [&] {
            READLINE(line);
            done = true;
        },
        [&] {
            // A key every 0.35 s: 1.75 s for the line, never 1.2 s between keys.
            const auto now = std::chrono::steady_clock::now();
            if (typed < keys.size() && now - last > std::chrono::milliseconds(350)) {
                h.tnc().inject(keys.substr(typed++, 1));
                last = now;
            }
            // The typist's next key is due then: the idle dispatcher must
            // wake for it as for the keys of a real caller.
            platform::wake_at(&typed, platform::steady_ms() + 360);
            return done;
        });
    EXPECT_EQ(line, "SLOW");
    EXPECT_FALSE(TIMEOUTFLG[1]);
}

TEST(ReadLine, PortWithoutTncReturnsAtOnceAsTimedOut) {
    PortHarness h;
    TNCCONNECTED[1] = false;
    h.tnc().inject("AB\r");
    std::string line;
    h.run([&] { READLINE(line); });
    EXPECT_EQ(line, "");
    EXPECT_TRUE(TIMEOUTFLG[1]);
    EXPECT_EQ(LINEBUF[1].str(), "");
}

struct SendCase {
    const char* name;
    bool carrier;
    std::string text;
    bool as_line;
    std::string sent;
};

TEST(SendLine, BytesOnThePort) {
    const SendCase cases[] = {
        {"a line ends with CR only", true, "AB\nC", true, "ABC\r"},
        {"NUL bytes are not sent", true, std::string("A\0B", 3), false, "AB"},
        {"an empty line is a bare CR", true, "", true, "\r"},
        {"nothing goes out without a link", false, "AB", true, ""},
    };
    for (const SendCase& c : cases) {
        SCOPED_TRACE(c.name);
        PortHarness h;
        CN = 1;
        h.tnc().set_dcd(c.carrier);
        if (c.as_line) {
            SENDLINE(c.text);
        } else {
            SENDTEXT(c.text);
        }
        EXPECT_EQ(h.tnc().take_sent(), c.sent);
    }
}

// A line that never makes SENDCHAR wait must not let one long text hold up
// the other tasks until its end.
TEST(SendLine, LongTextOnAFastLineLetsOthersRun) {
    PortHarness h;
    h.tnc().set_dcd(true);
    const std::string text = std::string(1000, 'a') + "MARK" + std::string(5000, 'b');
    std::size_t sent_when_seen = 0;
    h.on_sent("MARK", [&h, &sent_when_seen] { sent_when_seen = h.sent.size(); });
    h.run([&text] { SENDLINE(text); });
    EXPECT_EQ(h.sent, text + "\r");
    EXPECT_GT(sent_when_seen, 0u);
    EXPECT_LT(sent_when_seen, text.size()) << "the others ran only after the whole text";
}

// A TNC (or what stands for one) that talks without end must not hold up
// the other tasks while its output is read, nor keep the port task reading
// it for ever.
TEST(ReadTncOutput, LongOutputLetsOthersRunAndEnds) {
    PortHarness h;
    h.tnc().inject(std::string(100000, 'x'));
    h.run([] { READTNCOUTPUT(false); });
    EXPECT_GE(h.cycles, 16000 / BYTESPERTURN) << "the others ran only after all of it";
    EXPECT_GT(h.tnc().waiting(), 0u) << "a bounded read leaves the rest for later";
}

TEST(SendLine, ConsoleWritesTheSessionBank) {
    PortHarness h;
    CN = 0;
    CRTF = 0;
    SHOWBANK(0);
    CLRSCR();
    SENDTEXT(std::string("AB\r\nC\0D", 7));
    SENDLINE("EF");
    const platform::ScreenModel& screen = console_model();
    EXPECT_EQ(screen.row_bytes(0, 1, 1, 2), "AB");
    EXPECT_EQ(screen.row_bytes(0, 2, 1, 4), "CDEF");
    EXPECT_EQ(WHEREY(), 3);
}

}  // namespace
}  // namespace sola
