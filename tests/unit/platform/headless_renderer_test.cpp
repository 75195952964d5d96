// The headless console: which writes become lines on standard output, in
// which encoding, and how the keyboard behaves at end of input.
#include "platform/console/headless_renderer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace sola::platform {
namespace {

struct Pipe {
    int r = -1, w = -1;
    Pipe() {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        r = fds[0];
        w = fds[1];
    }
    ~Pipe() {
        if (r >= 0) ::close(r);
        if (w >= 0) ::close(w);
    }
    void close_write() {
        ::close(w);
        w = -1;
    }
    std::string drain() {
        close_write();
        std::string out;
        char buf[256];
        ssize_t n;
        while ((n = ::read(r, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
        return out;
    }
};

TEST(HeadlessRenderer, SessionBankLinesGoOutAsUtf8) {
    Pipe in, out;
    {
        HeadlessRenderer h(in.r, out.w);
        h.text(0, "EXist ");
        h.text(1, "status text");  // the status bank never reaches standard output
        h.line_end(1);
        h.text(0, "SOLA....\r\n\x82\xA0\x82\xA2x\b");
        h.line_end(0);
        h.text(0, "\x86\xA2 unfinished");
    }  // the unfinished line goes out when the console closes
    EXPECT_EQ(out.drain(), "EXist SOLA....\n\u3042\u3044\n\u2500 unfinished\n");
}

// A caller's escape sequences (a window title, clearing the screen) must
// not reach the terminal or the log that shows standard output.
TEST(HeadlessRenderer, ControlBytesShowInCaretForm) {
    Pipe in, out;
    {
        HeadlessRenderer h(in.r, out.w);
        h.text(0, "a\x1B]0;owned\a\x1B[2J\x7F\x01\tz");
        h.line_end(0);
        h.text(0, "\x83\x5B\x1B[m");  // a two-byte character stays whole
        h.line_end(0);
    }
    EXPECT_EQ(out.drain(), "a^[]0;owned^[[2J^?^A\tz\n\u30BC^[[m\n");
}

TEST(HeadlessRenderer, KeysUntilEndOfInput) {
    Pipe in, out;
    HeadlessRenderer h(in.r, out.w);
    EXPECT_FALSE(h.key_waiting());
    ASSERT_EQ(::write(in.w, "ab", 2), 2);
    EXPECT_TRUE(h.key_waiting());
    char k = 0;
    ASSERT_TRUE(h.read_key(k));
    EXPECT_EQ(k, 'a');
    ASSERT_TRUE(h.read_key(k));
    EXPECT_EQ(k, 'b');
    in.close_write();
    EXPECT_FALSE(h.key_waiting());
    EXPECT_FALSE(h.read_key(k));  // returns rather than waiting for ever
}

}  // namespace
}  // namespace sola::platform
