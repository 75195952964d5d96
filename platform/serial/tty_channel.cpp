// The termios channel.
#include "platform/serial/tty_channel.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/clock.h"
#include "platform/io_wait.h"

namespace sola::platform {
namespace {
// Only tx_ready() applies this limit; write_byte() appends regardless, so senders must ask first.
constexpr std::size_t OUT_LIMIT = 4096;
constexpr std::size_t READ_CHUNK = 4096;

speed_t speed_of(int baud) {
    switch (baud) {
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        // 1200 and any speed not listed above end up here.
        default:
            return B1200;
    }
}

bool again(int e) {
    return e == EAGAIN || e == EWOULDBLOCK || e == EINTR;
}

// With no byte waiting a raw tty reads as 0 bytes, and so does one that
// was hung up (an adapter pulled out); poll tells them apart.
bool hung_up(int fd) {
    pollfd p{fd, POLLIN, 0};
    // poll reports these three conditions even though only POLLIN was asked for; the zero timeout
    // keeps the test from blocking.
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// The device opened without blocking, or -1 and why.
int open_device(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return -1;
    }
    // Other files can open without error too, but the termios calls would fail on them.
    if (!::isatty(fd)) {
        ::close(fd);
        error = path + " is not a serial device";
        return -1;
    }
    return fd;
}

}  // namespace

std::unique_ptr<TtyChannel> TtyChannel::open(const std::string& path, std::string& error) {
    const int fd = open_device(path, error);
    if (fd < 0) return nullptr;
    auto ch = std::unique_ptr<TtyChannel>(new TtyChannel(fd, path));
    ch->configure(9600);
    return ch;
}

TtyChannel::TtyChannel(int fd, std::string path) : fd_(fd), path_(std::move(path)) {
    watch();
}

void TtyChannel::watch() {
    opened();
    watch_fd(fd_);
    seen_lines_ = read_lines();
    // The probe compares without updating seen_lines_, so a change keeps showing until
    // modem_lines() takes it up.
    watch_probe(this, [this] { return read_lines() != seen_lines_; });
}

bool TtyChannel::exists() {
    // Shows only that a descriptor is held; a lost device is noticed by a failing read or write,
    // which calls gone().
    if (fd_ >= 0) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now < next_attempt_) return false;
    std::string error;
    fd_ = open_device(path_, error);
    if (fd_ < 0) {
        retry_later();
        return false;
    }
    pause_ = FIRST_PAUSE;
    watch();
    // A reopened device knows nothing of the old settings: configure() restores speed and flow
    // control from baud_ and flow_, and hold() is applied again if it was in force.
    configure(baud_);
    if (held_) hold();
    return true;
}

TtyChannel::~TtyChannel() {
    // The probe's lambda holds this, so it must be gone before the object is.
    unwatch_probe(this);
    cancel_wake(this);
    if (fd_ >= 0) {
        unwatch_fd(fd_);
        ::close(fd_);
    }
}

void TtyChannel::gone() {
    // The device went away (an adapter pulled out): the port has no channel.
    unwatch_probe(this);
    // Must come before the close, as the system may give the same number to the next file opened.
    unwatch_fd(fd_);
    ::close(fd_);
    fd_ = -1;
    // Pending bytes die with the device, while baud_, flow_ and held_ stay for exists() to apply
    // again.
    rx_.clear();
    out_.clear();
    queued_.clear();
    retry_later();
}

void TtyChannel::retry_later() {
    next_attempt_ = std::chrono::steady_clock::now() + pause_;
    wake_at(this, steady_ms() + pause_.count());  // the idle server tries again then too
    // Doubled only after this wait is set, so the new value applies to the next failure.
    pause_ = std::min(pause_ * 2, MAX_PAUSE);
}

void TtyChannel::configure(int baud) {
    // Stored even with no device, so that the next successful open uses it.
    baud_ = baud;
    if (fd_ < 0) return;
    termios t{};
    if (::tcgetattr(fd_, &t) != 0) return;
    ::cfmakeraw(&t);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    // CLOCAL: a TNC drops carrier at every disconnect, which must not hang
    // up the line.
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    if (flow_) t.c_cflag |= CRTSCTS;
    // With both at zero a read returns at once with whatever is there, possibly nothing.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, speed_of(baud));
    ::cfsetospeed(&t, speed_of(baud));
    ::tcsetattr(fd_, TCSANOW, &t);
    // A sender waiting for an empty transmitter sleeps up to 10 ms a turn;
    // counting up to 10 ms of line time as empty keeps the line busy instead
    // of one byte a sleep, and shifts a guard time by no more than that.
    empty_below_ = std::max(1, (baud + 999) / 1000);
    // Overruns counted before this point are not reported.
    reset_errors();
}

void TtyChannel::set_flow_control(bool on) {
    flow_ = on;
    if (fd_ < 0) return;
    termios t{};
    if (::tcgetattr(fd_, &t) != 0) return;
    if (on) {
        t.c_cflag |= CRTSCTS;
    } else {
        t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    }
    ::tcsetattr(fd_, TCSANOW, &t);
}

void TtyChannel::flush() {
    rx_.clear();
    out_.clear();
    queued_.clear();
    if (fd_ >= 0) ::tcflush(fd_, TCIOFLUSH);
}

void TtyChannel::fill() {
    // Reading only into an empty buffer keeps at most one chunk here; the rest waits in the
    // driver.
    if (fd_ < 0 || !rx_.empty()) return;
    std::uint8_t buf[READ_CHUNK];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) {
        rx_.insert(rx_.end(), buf, buf + n);
    } else if (n < 0 ? !again(errno) : hung_up(fd_)) {
        // A negative result is judged by errno, a zero one by hung_up(), since zero alone may just
        // mean a quiet line.
        gone();
    }
}

std::size_t TtyChannel::waiting() {
    fill();
    return rx_.size();
}

bool TtyChannel::read_byte(std::uint8_t& b) {
    fill();
    if (rx_.empty()) return false;
    b = rx_.front();
    rx_.pop_front();
    return true;
}

void TtyChannel::flush_out() {
    if (fd_ < 0 || out_.empty()) return;
    const ssize_t n = ::write(fd_, out_.data(), out_.size());
    if (n > 0) {
        // The driver may take only part: if 60 of 100 bytes went, the other 40 stay first in line.
        out_.erase(out_.begin(), out_.begin() + n);
    } else if (n < 0 && !again(errno)) {
        gone();
    }
}

void TtyChannel::write_byte(std::uint8_t b) {
    if (fd_ < 0) return;
    (held_ ? queued_ : out_).push_back(b);
    // Even while held this tries to write what was already in out_ before the hold.
    flush_out();
}

int TtyChannel::read_lines() {
    int lines = 0;
    if (fd_ < 0) return 0;
    // A device that cannot report its lines counts as ready, with no carrier; without this a
    // sender could wait for CTS forever.
    if (::ioctl(fd_, TIOCMGET, &lines) != 0) return TIOCM_DSR | TIOCM_CTS;
    // RTS and DTR are masked out, so our own hold() and release() do not look like a line change
    // to the probe.
    return lines & (TIOCM_CTS | TIOCM_CAR | TIOCM_DSR);
}

int TtyChannel::modem_lines() {
    seen_lines_ = read_lines();
    return seen_lines_;
}

bool TtyChannel::cts() {
    return (modem_lines() & TIOCM_CTS) != 0;
}
bool TtyChannel::dcd() {
    return (modem_lines() & TIOCM_CAR) != 0;
}
bool TtyChannel::dsr() {
    return (modem_lines() & TIOCM_DSR) != 0;
}

bool TtyChannel::tx_ready() {
    flush_out();
    return fd_ >= 0 && !held_ && out_.size() < OUT_LIMIT;
}

bool TtyChannel::tx_empty() {
    flush_out();
    if (fd_ < 0 || !out_.empty() || !queued_.empty()) return false;
    int queued = 0;
    // At 9600 baud empty_below_ is 10, so up to nine bytes left in the driver count as empty. If
    // the driver cannot tell, the answer is yes, so that no sender waits forever.
    return ::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued < empty_below_;
}

long TtyChannel::overruns() {
    serial_icounter_struct c{};
    // Without counters the result stays 0, equal to a base taken the same way, so no overrun is
    // reported.
    if (fd_ < 0 || ::ioctl(fd_, TIOCGICOUNT, &c) != 0) return 0;
    return static_cast<long>(c.overrun) + c.buf_overrun;
}

bool TtyChannel::overrun() {
    return overruns() != overrun_base_;
}

void TtyChannel::reset_errors() {
    overrun_base_ = overruns();
}

void TtyChannel::hold() {
    // Set before the descriptor test, so a hold made while the device is away takes effect on
    // reopening.
    held_ = true;
    if (fd_ < 0) return;
    const int rts = TIOCM_RTS;
    ::ioctl(fd_, TIOCMBIC, &rts);
    ::tcflow(fd_, TCOOFF);
}

void TtyChannel::release() {
    held_ = false;
    if (fd_ < 0) return;
    const int lines = TIOCM_RTS | TIOCM_DTR;
    ::ioctl(fd_, TIOCMBIS, &lines);
    ::tcflow(fd_, TCOON);
    // Bytes written during the hold go behind those left from before it, which keeps the order of
    // writing.
    out_.insert(out_.end(), queued_.begin(), queued_.end());
    queued_.clear();
    flush_out();
}

}  // namespace sola::platform
