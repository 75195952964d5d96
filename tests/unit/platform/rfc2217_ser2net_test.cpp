// The RFC 2217 channel against an independent server: Debian's ser2net
// serving one end of a socat pty pair on loopback, the test playing the TNC
// on the other end. Bytes cross both ways unchanged (0xFF, 00h, a bare CR),
// the speed reaches the device, and the commands ser2net leaves unanswered
// on a pty (DTR, RTS) hold nothing up.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/serial/channel.h"

// Handed to posix_spawnp so that the children inherit the test's environment.
extern char** environ;

namespace sola::platform {
namespace {

namespace fs = std::filesystem;

// Looks in a fixed list of directories instead of reading PATH; the answer only decides whether
// the test is skipped.
bool on_path(const char* prog) {
    for (const char* dir : {"/usr/bin", "/usr/sbin", "/bin", "/sbin", "/usr/local/bin"}) {
        if (::access((std::string(dir) + "/" + prog).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// A child process, ended (by its own pid) when the test is done.
struct Child {
    pid_t pid = -1;
    // argv is taken by value because args points into its strings, which must stay alive until the
    // spawn call returns.
    Child(std::vector<std::string> argv, const std::string& log) {
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // The file actions run in the order they are added: standard output is opened on the log
        // first, then standard error is made a copy of it. O_APPEND lets both children write to
        // one log without overwriting each other.
        posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        // A failed spawn must leave -1 here, which the destructor checks for; kill() with -1 would
        // signal every process it is allowed to reach.
        if (posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&fa);
    }
    ~Child() {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
};

// Binding to port 0 makes the kernel choose a free port, and getsockname reads back which one. The
// socket is closed again so that ser2net can bind the number itself.
int free_loopback_port() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

// Unlike a loop that drives the channel, this one only calls done() and sleeps 5 ms, so each
// condition must do its own tx_empty() or read_byte().
template <typename F>
bool eventually(F done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        ::poll(nullptr, 0, 5);
    }
    return false;
}

TEST(Rfc2217Ser2net, BytesBothWaysAndSpeed) {
    if (!on_path("ser2net") || !on_path("socat")) GTEST_SKIP() << "ser2net or socat missing";
    char tmpl[] = "/tmp/sola-ser2net-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    const std::string a = dir / "ttyA", b = dir / "ttyB", log = dir / "log";
    const int port = free_loopback_port();
    {
        // The enclosing block closes the stream, so the configuration is fully written before
        // ser2net starts.
        std::ofstream y(dir / "ser2net.yaml");
        y << "%YAML 1.1\n---\nconnection: &tnc1\n"
          << "    accepter: telnet(rfc2217),tcp,127.0.0.1," << port << "\n"
          << "    enable: on\n    timeout: 0\n"
          << "    connector: serialdev(nouucplock)," << a << ",9600n81,local\n"
          << "    options:\n      kickolduser: true\n";
    }
    Child socat({"socat", "pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b}, log);
    // The links appear only once socat has made its ptys, and ser2net and the open() below both
    // need them.
    ASSERT_TRUE(eventually([&] { return fs::exists(a) && fs::exists(b); }));
    Child ser2net({"ser2net", "-n", "-d", "-c", (dir / "ser2net.yaml").string(), "-P",
                   (dir / "pid").string()},
                  log);

    // Non-blocking, so that the read loop further down ends when no bytes are waiting.
    const int tnc = ::open(b.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(tnc, 0);
    // Raw mode stops the terminal layer from turning CR into LF or echoing bytes back.
    termios t{};
    ::tcgetattr(tnc, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(tnc, TCSANOW, &t);

    std::string error;
    auto ch = open_channel("rfc2217://127.0.0.1:" + std::to_string(port), error);
    ASSERT_NE(ch, nullptr) << error;
    ASSERT_TRUE(eventually([&] { return ch->exists(); }));
    // Differs from the 9600 in the configuration, so the speed check at the end cannot pass on the
    // starting value.
    ch->configure(4800);

    // Holds what Telnet could alter: FF, which is doubled on the wire, and CR, which may gain a
    // NUL. The explicit length of 8 keeps the embedded NUL.
    const std::string out(
        "\xFF\x00\r"
        "ab\r\xFF\xFF",
        8);
    for (char c : out) ch->write_byte(static_cast<std::uint8_t>(c));
    std::string at_tnc;
    EXPECT_TRUE(eventually([&] {
        ch->tx_empty();  // keeps the channel going
        char buf[256];
        for (ssize_t n; (n = ::read(tnc, buf, sizeof buf)) > 0;) at_tnc.append(buf, n);
        // Stops at the expected length or beyond, so a byte added on the way fails the comparison
        // that follows.
        return at_tnc.size() >= out.size();
    }));
    EXPECT_EQ(at_tnc, out);

    const std::string in(
        "\x00\xFF\r"
        "xy\r\x00",
        7);
    ASSERT_EQ(::write(tnc, in.data(), in.size()), static_cast<ssize_t>(in.size()));
    std::string got;
    EXPECT_TRUE(eventually([&] {
        std::uint8_t c = 0;
        while (ch->read_byte(c)) got.push_back(static_cast<char>(c));
        return got.size() >= in.size();
    }));
    EXPECT_EQ(got, in);

    // Opens the end that ser2net holds. Terminal settings belong to the device and not to the
    // descriptor, so a second open sees the speed ser2net set. tx_empty() keeps the command moving
    // until then.
    EXPECT_TRUE(eventually([&] {
        ch->tx_empty();
        const int fd = ::open(a.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        termios s{};
        const bool ok = fd >= 0 && ::tcgetattr(fd, &s) == 0 && ::cfgetospeed(&s) == B4800;
        if (fd >= 0) ::close(fd);
        return ok;
    }));
    ::close(tnc);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace sola::platform
