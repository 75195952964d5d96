// Stations that come and go at awkward moments: the next caller right after
// a logout or a forwarding exchange is greeted, a caller who hangs up before
// the session has begun leaves the TNC in command mode for the next one,
// a tty that goes away and comes back is used again without a restart, and
// a TNC switched on late or switched off for a while gets the port's start.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/bbs_fixture.h"

namespace sola::e2e {
namespace {

constexpr int FASTER = 10;
const std::string SID = "[SOLA-1.98h-FH$]";

// A pause of `ms` of the server's time (it runs FASTER times faster).
void server_pause(int ms) {
    std::this_thread::sleep_for(std::chrono::microseconds(ms * 1000 / FASTER));
}

// The identifier line and the prompt after it.
bool greeted(Caller& c) {
    return c.wait_for(SID, 20000) && c.wait_for(" >\r\n", 20000);
}

// Waits until tncsim's state of the TNC holds `text` ("link=-": no link;
// "mode=command link=-": ready for the next caller).
bool tnc_state(BbsFixture& bbs, const std::string& text) {
    for (int i = 0; i < 2000; ++i) {
        if (bbs.control("STATE " + bbs.tnc_call(1)).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

const std::string IDLE = "mode=command link=-";

// The delays, in the server's milliseconds, between one caller's link
// going down and the next caller connecting; the server is meanwhile
// escaping, saying "D", renewing its beacon or switching CONOK.
const int DELAYS[] = {0, 100, 300, 1000};

std::string callsign(int n) {
    return std::string("QA1") + static_cast<char>('A' + n / 26) + static_cast<char>('A' + n % 26) +
           "Z";
}

TEST(CallerTurnover, TheNextCallerRightAfterALogoutIsGreeted) {
    BbsFixture bbs({.faster = FASTER});
    bbs.start();
    int n = 0;
    auto current = bbs.call(callsign(n));
    ASSERT_TRUE(greeted(*current)) << current->link().received();
    for (const bool hangs_up : {false, true}) {
        for (const int delay : DELAYS) {
            SCOPED_TRACE(std::string(hangs_up ? "the caller hangs up" : "B") + ", next after " +
                         std::to_string(delay) + " ms");
            if (hangs_up) {
                current.reset();
            } else {
                current->send_line("B");
                EXPECT_TRUE(current->wait_for("*** DISCONNECTED", 20000))
                    << current->link().received();
            }
            EXPECT_TRUE(tnc_state(bbs, "link=-"));
            server_pause(delay);
            current = bbs.call(callsign(++n));
            EXPECT_TRUE(greeted(*current))
                << current->link().received() << bbs.control("TOBBS QA9BBS-1") << "\n"
                << bbs.control("FROMBBS QA9BBS-1");
        }
    }
}

TEST(CallerTurnover, TheNextCallerRightAfterAForwardingExchangeIsGreeted) {
    BbsFixture bbs({.faster = FASTER});
    bbs.prepare();
    bbs.dir().write("dat/FWD.MB", "F1 0023 QC1BBS\r\n@BULL\r\n***EOF\r\n");
    bbs.start();
    int n = 0;
    for (const int delay : DELAYS) {
        SCOPED_TRACE("next after " + std::to_string(delay) + " ms");
        // The partner has nothing to send and this BBS nothing for it: the
        // exchange ends at once, and the server hangs up.
        auto partner = bbs.call("QC1BBS");
        ASSERT_TRUE(greeted(*partner)) << partner->link().received();
        partner->send_line("[TST-1.0-FH$]");
        partner->send_line("FF");
        EXPECT_TRUE(partner->wait_for("*** DISCONNECTED", 20000)) << partner->link().received();
        server_pause(delay);
        auto next = bbs.call(callsign(n++));
        EXPECT_TRUE(greeted(*next)) << next->link().received();
        next->send_line("B");
        EXPECT_TRUE(next->wait_for("*** DISCONNECTED", 20000)) << next->link().received();
        EXPECT_TRUE(tnc_state(bbs, IDLE));
    }
}

// The TNC reports the connect and goes to converse mode; the server waits
// half a second and switches it to transparent mode a second later. A
// caller who leaves meanwhile must not leave it transparent without a link.
TEST(CallerTurnover, ACallerWhoHangsUpBeforeTheSessionLeavesTheTncInCommandMode) {
    BbsFixture bbs({.faster = FASTER});
    bbs.start();
    int n = 0;
    for (const int delay : {100, 500, 1000}) {
        SCOPED_TRACE("hangs up after " + std::to_string(delay) + " ms");
        const std::string quick = callsign(50 + n++);
        ASSERT_EQ(bbs.control("STATION " + quick), "OK");
        ASSERT_EQ(bbs.control("CONNECT " + quick + " " + bbs.tnc_call(1)), "OK CONNECTED");
        server_pause(delay);
        EXPECT_EQ(bbs.control("DISCONNECT " + quick).substr(0, 2), "OK");
        EXPECT_TRUE(tnc_state(bbs, IDLE)) << bbs.control("STATE " + bbs.tnc_call(1));
        // Stays so: the server is not about to make it transparent.
        server_pause(3000);
        EXPECT_NE(bbs.control("STATE " + bbs.tnc_call(1)).find(IDLE), std::string::npos);
        auto next = bbs.call(callsign(n++));
        EXPECT_TRUE(greeted(*next)) << next->link().received();
        next->send_line("B");
        EXPECT_TRUE(next->wait_for("*** DISCONNECTED", 20000)) << next->link().received();
        EXPECT_TRUE(tnc_state(bbs, IDLE));
    }
}

// A USB serial adapter pulled out and put back: socat's pty pair stands in
// for it, the far end read by the test as the TNC.
class PtyPair {
  public:
    PtyPair(const std::string& near, const std::string& far)
        : near_(near),
          far_(far),
          socat_({.program = "/usr/bin/socat",
                  .args = {"PTY,link=" + near + ",raw,echo=0", "PTY,link=" + far + ",raw,echo=0"},
                  .stdin_pipe = false}) {
        for (int i = 0; i < 500 && fd_ < 0; ++i) {
            if (::access(near.c_str(), F_OK) == 0)
                fd_ = ::open(far.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            if (fd_ < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Pulled out: socat ends (and takes its links away) and the device is gone.
    ~PtyPair() {
        if (fd_ >= 0) ::close(fd_);
        socat_.signal(SIGTERM);
        socat_.wait(5000);
        ::unlink(near_.c_str());
        ::unlink(far_.c_str());
    }
    bool open() const { return fd_ >= 0; }
    // Reads what the server sends until it holds `text`, or 20 s pass.
    bool wait_for(const std::string& text) {
        for (int i = 0; i < 2000 && got_.find(text) == std::string::npos; ++i) {
            pollfd p{fd_, POLLIN, 0};
            ::poll(&p, 1, 10);
            char buf[256];
            for (ssize_t r; (r = ::read(fd_, buf, sizeof buf)) > 0;) got_.append(buf, r);
        }
        return got_.find(text) != std::string::npos;
    }
    const std::string& got() const { return got_; }

  private:
    std::string near_, far_;
    Process socat_;
    int fd_ = -1;
    std::string got_;
};

TEST(CallerTurnover, ATtyThatComesBackGetsThePortsStartAgain) {
    BbsFixture bbs({.ports = 0, .faster = FASTER});
    const std::string near = bbs.dir() / "ttyTNC", far = bbs.dir() / "ttyFAR";
    bbs.dir().write("tnc/PORT1.tnc", "MONITOR OFF\n");
    bbs.prepare();
    bbs.dir().write("CONFIG.BBS", bbs.dir().read("CONFIG.BBS") + "DEVICE1 " + near + "\r\n");
    auto tty = std::make_unique<PtyPair>(near, far);
    ASSERT_TRUE(tty->open());
    bbs.start();
    EXPECT_TRUE(
        tty->wait_for("MONITOR OFF\r\x03"
                      "CONOK ON\r"))
        << tty->got();
    tty.reset();  // gone: socat ends, both ends with it
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    tty = std::make_unique<PtyPair>(near, far);
    ASSERT_TRUE(tty->open());
    EXPECT_TRUE(
        tty->wait_for("MONITOR OFF\r\x03"
                      "CONOK ON\r"))
        << tty->got();
    EXPECT_TRUE(bbs.server().running());
}

// The port's start as the TNC hears it once it is on.
const std::string PORT_START =
    "MONITOR OFF\r\x03"
    "CONOK ON\r";

// While the TNC is off the server's bytes are lost; the port must send its
// start again once the TNC is on, even when it came on while the port was
// still busy with a start that went nowhere.
TEST(CallerTurnover, ATncSwitchedOnAfterTheStartGetsThePortsStart) {
    for (const int delay : {500, 2000, 5000}) {
        SCOPED_TRACE("switched on after " + std::to_string(delay) + " ms");
        BbsFixture bbs({.faster = FASTER});
        bbs.dir().write("tnc/PORT1.tnc", "MONITOR OFF\n");
        bbs.prepare();
        const std::string tnc = bbs.tnc_call(1);
        ASSERT_EQ(bbs.control("FAULT " + tnc + " POWER OFF"), "OK");
        bbs.launch();
        server_pause(delay);
        ASSERT_EQ(bbs.control("CLEAR " + tnc), "OK");
        ASSERT_EQ(bbs.control("FAULT " + tnc + " POWER ON"), "OK");
        EXPECT_TRUE(bbs.tnc_wait(1, PORT_START, 20000)) << bbs.tnc_received(1);
        auto caller = bbs.call("QA1ABC");
        EXPECT_TRUE(greeted(*caller)) << caller->link().received();
    }
}

TEST(CallerTurnover, ATncSwitchedOffForAWhileGetsThePortsStartAgain) {
    BbsFixture bbs({.faster = FASTER});
    bbs.dir().write("tnc/PORT1.tnc", "MONITOR OFF\n");
    bbs.start();
    const std::string tnc = bbs.tnc_call(1);
    for (const int off : {100, 1000}) {
        SCOPED_TRACE("off for " + std::to_string(off) + " ms");
        ASSERT_EQ(bbs.control("FAULT " + tnc + " POWER OFF"), "OK");
        server_pause(off);
        ASSERT_EQ(bbs.control("CLEAR " + tnc), "OK");
        ASSERT_EQ(bbs.control("FAULT " + tnc + " POWER ON"), "OK");
        EXPECT_TRUE(bbs.tnc_wait(1, PORT_START, 20000)) << bbs.tnc_received(1);
    }
}

}  // namespace
}  // namespace sola::e2e
