// The terminal renderer on a pseudo-terminal: what the keyboard delivers,
// that a bank not on screen costs no redraw, and that the terminal's mode
// comes back when the renderer closes.
#include "platform/console/terminal_renderer.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace sola::platform {
namespace {

// A pseudo-terminal whose screen side is read and thrown away, so that
// drawing never blocks.
class Pty {
  public:
    Pty() {
        ::setenv("TERM", "xterm", 1);
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        EXPECT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
        drain_ = std::thread([this] {
            char buf[4096];
            while (!stop_) {
                pollfd p{master_, POLLIN, 0};
                if (::poll(&p, 1, 20) > 0 && ::read(master_, buf, sizeof buf) <= 0) break;
            }
        });
    }
    ~Pty() {
        stop_ = true;
        drain_.join();
        ::close(slave_);
        ::close(master_);
    }
    int slave() const { return slave_; }
    void type(const std::string& keys) const {
        ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

  private:
    int master_ = -1, slave_ = -1;
    std::atomic<bool> stop_{false};
    std::thread drain_;
};

TEST(TerminalRenderer, KeysArriveAsCodesAndCp932) {
    Pty pty;
    ScreenModel model;
    auto r = TerminalRenderer::open(model, pty.slave(), pty.slave());
    ASSERT_NE(r, nullptr);
    // Ctrl-C, Ctrl-S, Ctrl-Q and Ctrl-Z are not taken by the terminal; DEL
    // from a Backspace key becomes 08h; UTF-8 becomes Shift-JIS.
    pty.type(
        "\x03\x13\x11\x1a\x7f\r\x1b"
        "a\u3042\u2500");
    const std::string expect =
        "\x03\x13\x11\x1a\x08\r\x1b"
        "a\x82\xA0\x84\x9F";
    std::string got;
    char k;
    while (got.size() < expect.size() && r->read_key(k)) got += k;
    EXPECT_EQ(got, expect);
}

TEST(TerminalRenderer, BankNotShownIsNotRedrawn) {
    Pty pty;
    ScreenModel model;
    auto r = TerminalRenderer::open(model, pty.slave(), pty.slave());
    ASSERT_NE(r, nullptr);
    const auto frames = r->frames();
    model.show(1);
    model.write("status");
    model.show(0);
    for (int i = 0; i < 3; ++i) {
        ::usleep((TerminalRenderer::FRAME_MS + 5) * 1000);
        r->flush();
    }
    EXPECT_EQ(r->frames(), frames);
    model.write("session");  // the bank shown: one frame for the change
    ::usleep((TerminalRenderer::FRAME_MS + 5) * 1000);
    r->flush();
    r->flush();
    EXPECT_EQ(r->frames(), frames + 1);
}

// Writes that come back to what the last frame showed (the task arrow going
// round a cycle) are no change: no frame, and nothing for the idle server
// to wake for.
TEST(TerminalRenderer, AChangeUndoneBeforeItsFrameCostsNoFrame) {
    Pty pty;
    ScreenModel model;
    auto r = TerminalRenderer::open(model, pty.slave(), pty.slave());
    ASSERT_NE(r, nullptr);
    model.set_cursor_visible(false);  // as on the status bank
    model.go_to(37, 9);
    model.write("->");
    ::usleep((TerminalRenderer::FRAME_MS + 5) * 1000);
    r->flush();
    const auto frames = r->frames();
    model.go_to(37, 9);
    model.write("  ");
    r->flush();  // too soon for a frame
    model.go_to(37, 9);
    model.write("->");
    model.go_to(1, 1);  // the hidden cursor's place does not count
    ::usleep((TerminalRenderer::FRAME_MS + 5) * 1000);
    r->flush();
    EXPECT_EQ(r->frames(), frames);
    model.write("x");  // a real change still gets its frame
    ::usleep((TerminalRenderer::FRAME_MS + 5) * 1000);
    r->flush();
    EXPECT_EQ(r->frames(), frames + 1);
}

TEST(TerminalRenderer, CloseGivesTheTerminalItsModeBack) {
    Pty pty;
    termios before{};
    ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
    ScreenModel model;
    auto r = TerminalRenderer::open(model, pty.slave(), pty.slave());
    ASSERT_NE(r, nullptr);
    termios during{};
    tcgetattr(pty.slave(), &during);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);  // raw while open
    r->close();
    termios after{};
    tcgetattr(pty.slave(), &after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

}  // namespace
}  // namespace sola::platform
