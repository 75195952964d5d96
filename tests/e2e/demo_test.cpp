// The demo as a newcomer runs it: scripts/demo with the programs already
// built (SOLA_BIN_DIR), without a terminal, so that the console runs
// headless with its keys on standard input. The installation it makes must
// start, greet a caller and show its sample help; a second run must keep
// what the first one left; a taken port must stop it with a clear word;
// with --internet a telnet user logs in with the password it printed.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/escaped_text.h"
#include "support/process.h"
#include "support/tncnet_files.h"
#include "support/tncsim_client.h"

namespace sola::e2e {
namespace {

constexpr int RUN_MS = 120000;  // two first starts under the sanitizers
constexpr int DEMO_PORTS = 10;  // with --direwolf; six without

// A listening socket on a loopback port; -1 when another one listens there
// (the closed links of an ended run may linger, and do not count).
int listen_on(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 1) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool port_free(int port) {
    const int fd = listen_on(port);
    if (fd >= 0) ::close(fd);
    return fd >= 0;
}

// A first port below the ephemeral range whose ports are all free.
int free_base() {
    for (int base = 21000 + (::getpid() % 400) * 10; base < 60000; base += 10) {
        bool all = true;
        for (int p = base; p < base + DEMO_PORTS && all; ++p) all = port_free(p);
        if (all) return base;
    }
    throw std::runtime_error("no free ports for the demo");
}

ProcessOptions demo(std::vector<std::string> args, int base) {
    ProcessOptions o;
    o.program = std::string(SOLA_SOURCE_DIR) + "/scripts/demo";
    o.args = std::move(args);
    o.env = {"SOLA_BIN_DIR=" + std::string(std::getenv("SOLA_BIN_DIR")),
             "SOLA_DEMO_PORT=" + std::to_string(base)};
    return o;
}

TEST(Demo, StartsGreetsACallerWithItsSampleFilesAndStopsTheSimulatorWithTheConsole) {
    TempDir dir;
    const int base = free_base();
    Process run(demo({"--dir", dir.path()}, base));
    ASSERT_TRUE(run.wait_for_out("headless", RUN_MS)) << run.out() << run.err();
    EXPECT_NE(run.out().find("nc 127.0.0.1 " + std::to_string(base)), std::string::npos)
        << run.out();

    TcpLink control(base + 5);
    const std::string ready =
        "WAITBBS JA1SOL-1 " + std::to_string(RUN_MS) + " " + sim::escape_bytes("CONOK ON\r");
    control.send(ready + "\n");
    ASSERT_TRUE(control.wait_for("\n", RUN_MS));
    ASSERT_EQ(control.received().rfind("OK", 0), 0u) << control.received();

    Caller caller(base);
    ASSERT_TRUE(caller.connect("JA1NEW", "JA1SOL-1")) << caller.link().received();
    EXPECT_TRUE(caller.wait_for("Wellcome to JA1SOL Port{1}")) << caller.link().received();
    // The board name and the help came from UTF-8 sample files turned into
    // Shift-JIS; the caller port turns them back.
    EXPECT_TRUE(caller.wait_for("{一般 0/0}")) << caller.link().received();
    caller.send_line("H");
    EXPECT_TRUE(caller.wait_for("コマンドは一文字で")) << caller.link().received();
    caller.send_line("B");
    EXPECT_TRUE(caller.wait_for("*** DISCONNECTED", 20000)) << caller.link().received();

    run.write_stdin("\x1a");  // Ctrl-Z at the console
    ASSERT_EQ(run.wait(RUN_MS), 0) << run.out() << run.err();
    EXPECT_NE(run.out().find("EXist SOLA...."), std::string::npos) << run.out();
    for (int p = base; p < base + DEMO_PORTS; ++p) EXPECT_TRUE(port_free(p)) << "port " << p;
    EXPECT_TRUE(dir.exists("JA2SOL/dat/USER.DAT"));
}

// On the internet's way in: a telnet user logs in with the password the
// demo printed and posts, and JA1SOL forwards it to JA2SOL over TCP.
TEST(Demo, InternetTelnetUserLogsInWithThePrintedPasswordAndThePartnersForwardOverTcp) {
    TempDir dir;
    const int base = free_base();
    Process run(demo({"--internet", "--dir", dir.path()}, base));
    ASSERT_TRUE(run.wait_for_out("headless", RUN_MS)) << run.out() << run.err();
    const std::size_t at = run.out().find("Password : ");
    ASSERT_NE(at, std::string::npos) << run.out();
    const std::string password = run.out().substr(at + 11, run.out().find('\n', at) - at - 11);
    EXPECT_NE(dir.read("JA1SOL/CONFIG.BBS").find("\nNOPAUSE1 Y\n"), std::string::npos);

    TcpLink user(base + 6);
    ASSERT_TRUE(net_login(user, {"JA1XYZ", password})) << user.received();
    ASSERT_TRUE(user.wait_for("B,C,H,I,J,K,L,N,R,S >\r\n", RUN_MS)) << user.received();
    EXPECT_NE(user.received().find("Wellcome to JA1SOL Port{1}"), std::string::npos);
    ASSERT_TRUE(post_by_telnet(user, "SB ALL", "Over TCP", "A line from the internet.\r"))
        << user.received();
    user.send("B\r\n");
    EXPECT_TRUE(user.wait_closed(20000)) << user.received();

    run.write_stdin(
        "\x02\x06"
        "1\r");  // follow port 1, start its forwarding run
    ASSERT_TRUE(run.wait_for_out("Forwarding End. [1]", RUN_MS)) << run.out();
    EXPECT_NE(dir.read("tncnet/tncnet.log").find("JA2SOL-1: login JA1SOL from 127.0.0.1"),
              std::string::npos)
        << dir.read("tncnet/tncnet.log");
    EXPECT_NE(dir.read("JA2SOL/dat/SOLA.DIR").find("Over TCP"), std::string::npos);
    EXPECT_EQ(dir.read("tncnet/tncnet.log").find(password), std::string::npos);

    run.write_stdin("\x1a");
    ASSERT_EQ(run.wait(RUN_MS), 0) << run.out() << run.err();
    for (int p = base; p < base + DEMO_PORTS; ++p) EXPECT_TRUE(port_free(p)) << "port " << p;
}

TEST(Demo, ASecondRunKeepsTheInstallationAndFollowsNewPorts) {
    TempDir dir;
    Process first(demo({"--prepare-only", dir.path()}, 7300));
    ASSERT_EQ(first.wait(RUN_MS), 0) << first.out() << first.err();
    EXPECT_NE(first.out().find("JA1SOL: new installation"), std::string::npos) << first.out();
    const std::string config = dir.read("JA1SOL/CONFIG.BBS");
    EXPECT_NE(config.find("DEVICE2 rfc2217://127.0.0.1:7302\n"), std::string::npos) << config;
    EXPECT_NE(config.find("\nB \x88\xea\x94\xca\n"), std::string::npos) << "board B in Shift-JIS";
    EXPECT_NE(dir.read("JA1SOL/dat/fwd.num").find("JA2SOL"), std::string::npos);

    // What the sysop changed since: a later number, an own text, a removed file.
    dir.write("JA1SOL/dat/SOLA.num", "   42\r\n");
    dir.write("JA1SOL/hlp/SOLA.INF", "own text\n");
    ASSERT_EQ(std::remove((dir / "JA1SOL/dat/sola.dat").c_str()), 0);
    const std::string users = dir.read("JA1SOL/dat/USER.DAT");

    Process second(demo({"--prepare-only", dir.path()}, 7400));
    ASSERT_EQ(second.wait(RUN_MS), 0) << second.out() << second.err();
    EXPECT_NE(second.out().find("JA1SOL: reusing"), std::string::npos) << second.out();
    EXPECT_EQ(dir.read("JA1SOL/dat/SOLA.num"), "   42\r\n");
    EXPECT_EQ(dir.read("JA1SOL/hlp/SOLA.INF"), "own text\n");
    EXPECT_EQ(dir.read("JA1SOL/dat/USER.DAT"), users);
    EXPECT_TRUE(dir.exists("JA1SOL/dat/sola.dat"));
    const std::string moved = dir.read("JA1SOL/CONFIG.BBS");
    EXPECT_NE(moved.find("DEVICE2 rfc2217://127.0.0.1:7402\n"), std::string::npos) << moved;
    EXPECT_NE(dir.read("JA2SOL/CONFIG.BBS").find("DEVICE1 rfc2217://127.0.0.1:7404\n"),
              std::string::npos);
}

// A UDP socket bound to a loopback port, as a modem's audio input is.
int bind_udp(int port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST(Demo, RefusesToStartWhenOneOfItsPortsIsTaken) {
    struct Case {
        const char* mode;  // nullptr, "--direwolf" or "--internet"
        int offset;
        bool udp;
    };
    // A TNC's port; with Direwolf, a modem's AGW port and its audio port;
    // on the internet's way in, a telnet login.
    for (const Case c : {Case{nullptr, 2, false}, Case{"--direwolf", 7, false},
                         Case{"--direwolf", 9, true}, Case{"--internet", 7, false}}) {
        TempDir dir;
        const int base = free_base();
        const int port = base + c.offset;
        const int taken = c.udp ? bind_udp(port) : listen_on(port);
        ASSERT_GE(taken, 0);
        std::vector<std::string> args = {"--dir", dir.path()};
        if (c.mode != nullptr) args.push_back(c.mode);
        Process run(demo(args, base));
        EXPECT_EQ(run.wait(RUN_MS), 1) << port;
        ::close(taken);
        const std::string said =
            std::string(c.udp ? "udp" : "tcp") + " port " + std::to_string(port) + " is taken";
        EXPECT_NE(run.err().find(said), std::string::npos) << run.err();
        EXPECT_TRUE(port_free(base)) << "no simulator left behind";
    }
}

}  // namespace
}  // namespace sola::e2e
