// The termios channel on a pty pair: bytes both ways, the speed set on the
// device, nothing blocks, and the modem lines of a device that has none.
#include "platform/serial/tty_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace sola::platform {
namespace {

struct PtyPair {
    int master = -1;
    std::string slave;
    PtyPair() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
        slave = ::ptsname(master);
    }
    ~PtyPair() {
        if (master >= 0) ::close(master);
    }
    // What the other end has received; waits up to 10 ms for the first byte.
    std::string read_all() {
        pollfd p{master, POLLIN, 0};
        ::poll(&p, 1, 10);
        std::string got;
        char buf[256];
        for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) got.append(buf, n);
        return got;
    }
};

TEST(TtyChannel, BytesBothWaysSpeedAndNoBlocking) {
    PtyPair pty;
    ASSERT_FALSE(pty.slave.empty());
    std::string error;
    auto ch = TtyChannel::open(pty.slave, error);
    ASSERT_NE(ch, nullptr) << error;
    ch->configure(2400);

    std::uint8_t b = 0;
    EXPECT_FALSE(ch->read_byte(b));  // nothing there: returns at once
    EXPECT_EQ(ch->waiting(), 0u);

    const std::string to_tnc(
        "\xFF\x00\r\n"
        "abc",
        7);
    for (char c : to_tnc) ch->write_byte(static_cast<std::uint8_t>(c));
    std::string got;
    for (int i = 0; i < 1000 && got.size() < to_tnc.size(); ++i) got += pty.read_all();
    EXPECT_EQ(got, to_tnc);  // raw: no CR or LF translation

    const std::string from_tnc(
        "\x00\xFF\r"
        "xyz",
        6);
    ASSERT_EQ(::write(pty.master, from_tnc.data(), from_tnc.size()), 6);
    std::string in;
    for (int i = 0; i < 1000 && in.size() < from_tnc.size(); ++i) {
        pollfd p{ch->fd(), POLLIN, 0};
        if (ch->waiting() == 0) ::poll(&p, 1, 10);
        if (ch->read_byte(b)) in.push_back(static_cast<char>(b));
    }
    EXPECT_EQ(in, from_tnc);

    const int fd = ::open(pty.slave.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    termios t{};
    ASSERT_EQ(::tcgetattr(fd, &t), 0);
    ::close(fd);
    EXPECT_EQ(::cfgetospeed(&t), B2400);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);

    // A pty has no modem-line ioctls.
    EXPECT_TRUE(ch->dsr());
    EXPECT_TRUE(ch->cts());
    EXPECT_FALSE(ch->dcd());

    // Nobody reads the other end: writes still return, and the transmitter
    // stops being ready instead of the buffer growing without end.
    int written = 0;
    while (ch->tx_ready() && written < 1'000'000) {
        ch->write_byte('x');
        ++written;
    }
    EXPECT_LT(written, 1'000'000);
    EXPECT_FALSE(ch->tx_empty());
}

TEST(TtyChannel, HeldSendsNothingUntilReleased) {
    PtyPair pty;
    ASSERT_FALSE(pty.slave.empty());
    std::string error;
    auto ch = TtyChannel::open(pty.slave, error);
    ASSERT_NE(ch, nullptr) << error;
    ch->hold();
    EXPECT_FALSE(ch->tx_ready());
    ch->write_byte('h');
    EXPECT_EQ(pty.read_all(), "");  // waited 10 ms: nothing came
    ch->release();
    std::string got;
    for (int i = 0; i < 1000 && got.empty(); ++i) got += pty.read_all();
    EXPECT_EQ(got, "h");
}

// A USB adapter pulled out and put back: the device is gone for a while,
// then there again under the same name (here a link to a new pty).
TEST(TtyChannel, ADeviceThatGoesAwayIsOpenedAgainWhenItIsBack) {
    const std::string link = "/tmp/sola_tty_" + std::to_string(::getpid());
    auto first = std::make_unique<PtyPair>();
    ASSERT_FALSE(first->slave.empty());
    ::unlink(link.c_str());
    ASSERT_EQ(::symlink(first->slave.c_str(), link.c_str()), 0);
    std::string error;
    auto ch = TtyChannel::open(link, error);
    ASSERT_NE(ch, nullptr) << error;
    ch->configure(4800);

    first.reset();  // the far end closes: the device is gone
    ::unlink(link.c_str());
    for (int i = 0; i < 100 && ch->exists(); ++i) {
        ch->waiting();
        ::usleep(1000);
    }
    EXPECT_FALSE(ch->exists());
    EXPECT_EQ(ch->fd(), -1);
    ::usleep(300'000);
    EXPECT_FALSE(ch->exists()) << "still missing";

    PtyPair second;
    ASSERT_EQ(::symlink(second.slave.c_str(), link.c_str()), 0);
    bool back = false;
    for (int i = 0; i < 100 && !back; ++i) {
        back = ch->exists();
        if (!back) ::usleep(10'000);
    }
    ::unlink(link.c_str());
    ASSERT_TRUE(back) << "opened again after the pause";
    ch->write_byte('k');
    std::string got;
    for (int i = 0; i < 1000 && got.empty(); ++i) got += second.read_all();
    EXPECT_EQ(got, "k");
    const int fd = ::open(second.slave.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    termios t{};
    ASSERT_EQ(::tcgetattr(fd, &t), 0);
    ::close(fd);
    EXPECT_EQ(::cfgetospeed(&t), B4800) << "the speed set before";
}

TEST(TtyChannel, OpenFailsClearly) {
    std::string error;
    EXPECT_EQ(TtyChannel::open("/nonexistent/ttyQ", error), nullptr);
    EXPECT_NE(error.find("/nonexistent/ttyQ"), std::string::npos);
    EXPECT_EQ(TtyChannel::open("/dev/null", error), nullptr);
    EXPECT_NE(error.find("not a serial device"), std::string::npos);
}

}  // namespace
}  // namespace sola::platform
