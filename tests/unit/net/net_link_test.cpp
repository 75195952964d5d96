// The TCP link layer under a simulated TNC-2, in one process over loopback
// sockets: calling a partner with its login script, the failures the BBS
// must see as a failed radio call, a caller turned away as on the air, and
// telnet negotiation and FFh both ways.
#include "net/net_link.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include "sim/tnc.h"

namespace sola::net {
namespace {

using sim::Ms;
using namespace std::string_literals;

// A caller or partner: a plain socket read with time-outs.
struct Far {
    // Takes over the descriptor: the destructor closes it, so for the bridge destroying a Far is
    // the far end hanging up.
    explicit Far(int fd_) : fd(fd_) {}
    ~Far() { ::close(fd); }
    // ASSERT_EQ leaves only this function, so a short or failed send marks the test failed but the
    // test goes on. MSG_NOSIGNAL turns a write to a connection the bridge has closed into such a
    // failure; SIGPIPE would end the whole process.
    void send(std::string_view s) const {
        ASSERT_EQ(::send(fd, s.data(), s.size(), MSG_NOSIGNAL), static_cast<ssize_t>(s.size()));
    }
    int fd;
    // Grows until a test clears it; Rig::wait searches all of it, so text from earlier in the
    // session matches too.
    std::string got;
    bool closed = false;
};

// The TNC, its link layer and what they share, driven as the bridge's loop
// drives them, with the far ends read in the same loop.
struct Rig {
    // The order matters: the user file must be written before PasswordFile opens it, and the TNC
    // is built on the link. Port 0 lets the system pick a free port, which dial_in() asks for
    // later, so parallel runs do not collide.
    Rig() {
        // Each test runs in a process of its own, maybe at the same time.
        users_path = ::testing::TempDir() + "/net_link_users." + std::to_string(::getpid());
        std::ofstream(users_path) << "QA1ABC " << hash_password("pw") << "\n";
        users = std::make_unique<PasswordFile>(users_path);
        link = std::make_unique<NetLink>(
            NetLink::Shared{guard, worker, users.get(), &partners,
                            [this](const std::string& l) { log += l + "\n"; }},
            "127.0.0.1", 0);
        tnc = std::make_unique<sim::Tnc>(*link, "QA9BBS-1", sim::now_ms());
        // Throws away what the TNC prints at start, so that each test begins with an empty host
        // text.
        host_output();
    }
    ~Rig() {
        // The TNC goes first because it was built on the link.
        tnc.reset();
        std::remove(users_path.c_str());
    }

    // Runs the bridge for at most ms, or until the condition holds; it is checked before each
    // turn, so one that is already true costs no turn. Nothing moves outside this loop: type() and
    // Far::send() only queue input, and the effect shows in a later run().
    void run(
        Ms ms, const std::function<bool()>& until = [] { return false; }) {
        const Ms end = sim::now_ms() + ms;
        while (sim::now_ms() < end && !until()) {
            std::vector<pollfd> fds{{worker.fd(), POLLIN, 0}};
            std::vector<NetLink::Ready> ready{[this](short, Ms) { worker.finish(); }};
            // fds and ready must stay parallel, as ready[k] handles fds[k]: the worker takes index
            // 0 and watch() adds its sockets to both. The far ends go into fds alone, so with two
            // link sockets ours is 3 and fds[3] belongs to fars[0].
            link->watch(fds, ready);
            const std::size_t ours = fds.size();
            for (Far* f : fars) fds.push_back(pollfd{f->fd, POLLIN, 0});
            ::poll(fds.data(), fds.size(), 10);
            const Ms now = sim::now_ms();
            for (std::size_t k = 0; k < ours; ++k)
                if (fds[k].revents) ready[k](fds[k].revents, now);
            for (std::size_t k = ours; k < fds.size(); ++k) {
                if (!fds[k].revents) continue;
                char buf[4096];
                const ssize_t n = ::read(fds[k].fd, buf, sizeof buf);
                Far* f = fars[k - ours];
                if (n > 0) f->got.append(buf, static_cast<std::size_t>(n));
                // End of file and a read error, such as a reset, both count as closed. The
                // descriptor itself stays open until the Far is destroyed.
                if (n <= 0) f->closed = true;
            }
            link->tick(now);
            tnc->tick(now);
            host += tnc->take_host_output(now);
        }
    }
    // run() does not say whether the text came or the time ran out, so the search is repeated for
    // the result.
    bool wait(Far& f, std::string_view text) {
        run(5000, [&] { return f.got.find(text) != std::string::npos; });
        return f.got.find(text) != std::string::npos;
    }
    bool wait_host(std::string_view text) {
        run(5000, [&] { return host.find(text) != std::string::npos; });
        return host.find(text) != std::string::npos;
    }
    bool wait_closed(Far& f) {
        run(10000, [&] { return f.closed; });
        return f.closed;
    }
    void type(std::string_view text) { tnc->host_input(text, sim::now_ms()); }
    std::string host_output() {
        host += tnc->take_host_output(sim::now_ms());
        // Hands over the collected text and empties it, so a later wait_host() sees only what
        // comes after this call.
        return std::exchange(host, {});
    }
    // connect() returns although the loop is not running, because the kernel completes the
    // handshake for a listening socket; the bridge notices the caller in the next run(). The
    // checks here are EXPECT, since ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<Far> dial_in() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(link->listen_port()));
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        auto f = std::make_unique<Far>(fd);
        fars.push_back(f.get());
        return f;
    }
    void hang_up(std::unique_ptr<Far>& f) {
        // The pointer must leave fars before the Far is freed, or the next run() would poll
        // through a dangling pointer. A test that drops a far end and then goes on has to use this
        // function.
        std::erase(fars, f.get());
        f.reset();
    }
    std::unique_ptr<Far> answer(sim::Listener& l) {
        int fd = -1;
        // The condition does the accepting: it tries once per turn and leaves the descriptor in fd
        // as soon as the call has come in.
        run(5000, [&] { return (fd = l.accept_one()) >= 0; });
        EXPECT_GE(fd, 0) << "the bridge did not call";
        auto f = std::make_unique<Far>(fd);
        fars.push_back(f.get());
        return f;
    }

    std::string users_path;
    // guard, worker, users and partners are declared before link, which uses them, so they are
    // destroyed after it.
    LoginGuard guard;
    Worker worker;
    std::unique_ptr<PasswordFile> users;
    PartnerTable partners;
    std::unique_ptr<NetLink> link;
    std::unique_ptr<sim::Tnc> tnc;
    // Not owned: the tests hold the Far objects.
    std::vector<Far*> fars;
    std::string host, log;
};

// The first text is in lower case while the tests send "Callsign :", so the script only goes on if
// the comparison ignores case.
Partner fbb_partner(int port) {
    return Partner{"QA1FBB",
                   "127.0.0.1",
                   port,
                   true,
                   {{ScriptStep::Kind::Expect, "callsign :"},
                    {ScriptStep::Kind::Send, "QA9BBS\r"},
                    {ScriptStep::Kind::Expect, "Password :"},
                    {ScriptStep::Kind::Send, "secret\r"},
                    {ScriptStep::Kind::Expect, "Logon Ok"}}};
}

// Follows one call through the script, the moment of connection, text both ways and the hang-up.
// The host must see nothing of the script, only the connection once the last expected text has
// come.
TEST(NetLink, CallingAPartnerRunsItsScriptThenTheLinkCarriesTheText) {
    Rig rig;
    sim::Listener fbb(0);
    rig.partners.partners.push_back(fbb_partner(fbb.port()));
    rig.type("C QA1FBB\r");
    auto partner = rig.answer(fbb);
    partner->send("\xFF\xFB\x01\r\nCallsign :");  // WILL ECHO first, as a telnet server may
    ASSERT_TRUE(rig.wait(*partner, "QA9BBS\r\n"));
    EXPECT_EQ(partner->got, "\xFF\xFE\x01QA9BBS\r\n") << "ECHO refused, the callsign sent";
    // host_output() also empties the text here, so the check further down covers only what
    // follows.
    EXPECT_EQ(rig.host_output().find("CONNECTED"), std::string::npos) << "not before the script";
    partner->send("Password :");
    ASSERT_TRUE(rig.wait(*partner, "secret\r\n"));
    // The script ends at "Logon Ok"; the "..." behind it in the same packet is already link text
    // and must reach the host after the CONNECTED line.
    partner->send("Logon Ok...\r\n[FBB-7.0.11-AB1FHMRX$]\r\n\xFF\xFF>\r\n");
    ASSERT_TRUE(rig.wait_host("*** CONNECTED to QA1FBB\r\n"));
    ASSERT_TRUE(rig.wait_host(">\r\n"));
    EXPECT_TRUE(rig.host_output().ends_with(
        "*** CONNECTED to QA1FBB\r\n...\r\n[FBB-7.0.11-AB1FHMRX$]\r\n\xFF>\r\n"))
        << "the rest after the last expected text, FFh undoubled";
    EXPECT_EQ(rig.log.find("secret"), std::string::npos);

    // Without this the callsign and password sent by the script would still stand in front of the
    // text compared below.
    partner->got.clear();
    rig.type("[SOLA-1.98h-FH$]\r\xFF\r");
    ASSERT_TRUE(rig.wait(*partner, "\xFF\xFF\r\n"));
    EXPECT_EQ(partner->got, "[SOLA-1.98h-FH$]\r\n\xFF\xFF\r\n");

    rig.hang_up(partner);
    EXPECT_TRUE(rig.wait_host("*** DISCONNECTED"));
}

// The BBS knows only a TNC's reports, so each way a TCP call can fail must end in a report that a
// failed radio call gives.
TEST(NetLink, AFailedCallIsAFailedRadioCall) {
    const struct {
        const char* name;
        bool listed;
        bool listening;
        bool hang_up;
        std::string report;
    } cases[] = {
        {"no such partner", false, true, false, "*** retry count exceeded\r\n*** DISCONNECTED"},
        {"connection refused", true, false, false, "*** QA1FBB busy\r\n*** DISCONNECTED"},
        {"hung up in the script", true, true, true, "*** retry count exceeded\r\n*** DISCONNECTED"},
    };
    for (const auto& c : cases) {
        Rig rig;
        auto fbb = std::make_unique<sim::Listener>(0);
        const int port = fbb->port();
        // The port is read before the listener goes, so the partner's entry names a port where
        // nobody listens and the connection is refused.
        if (!c.listening) fbb.reset();
        if (c.listed) rig.partners.partners.push_back(fbb_partner(port));
        rig.type("C QA1FBB\r");
        if (c.hang_up) {
            auto partner = rig.answer(*fbb);
            // Answers the first expected text only, so the hang-up falls in the middle of the
            // script.
            partner->send("Callsign :");
            rig.hang_up(partner);
        }
        EXPECT_TRUE(rig.wait_host(c.report)) << c.name << ": " << rig.host;
        // The search needs " to", because the expected "DISCONNECTED" contains "CONNECTED".
        EXPECT_EQ(rig.host.find("CONNECTED to"), std::string::npos) << c.name;
    }
}

TEST(NetLink, ACallerWithConokOffIsTurnedAwayAfterTheLogin) {
    Rig rig;
    rig.type("CONOK OFF\r");
    auto caller = rig.dial_in();
    ASSERT_TRUE(rig.wait(*caller, "Callsign :"));
    // Both lines go out at once, before the password prompt, so the second must be kept until it
    // is asked for. They end in a bare CR, and the bridge's own lines must then end the same way.
    caller->send("QA1ABC\rpw\r");
    ASSERT_TRUE(rig.wait_closed(*caller));
    EXPECT_EQ(caller->got, "Callsign :Password :\r*** busy, try later\r") << "a raw partner's CR";
    EXPECT_TRUE(rig.wait_host("*** connect request: QA1ABC\r\n"));
    EXPECT_EQ(rig.host.find("CONNECTED"), std::string::npos);
}

// Both callers pass the login; the second is refused because the TNC has one link in use, and the
// host still hears of the request.
TEST(NetLink, ASecondCallerWhileLinkedIsBusy) {
    Rig rig;
    auto first = rig.dial_in();
    first->send("qa1abc\r\npw\r\n");
    ASSERT_TRUE(rig.wait_host("*** CONNECTED to QA1ABC"));
    auto second = rig.dial_in();
    ASSERT_TRUE(rig.wait(*second, "Callsign :"));
    second->send("QA1ABC\r\npw\r\n");
    ASSERT_TRUE(rig.wait_closed(*second));
    EXPECT_TRUE(second->got.ends_with("*** busy, try later\r\n")) << second->got;
    EXPECT_TRUE(rig.wait_host("*** connect request: QA1ABC"));
    EXPECT_FALSE(first->closed) << "the link stays";
}

TEST(NetLink, TelnetCallersNegotiateAndFFhIsDoubledBothWays) {
    Rig rig;
    auto caller = rig.dial_in();
    ASSERT_TRUE(rig.wait(*caller, "Callsign :"));
    // The s suffix keeps the final zero byte: as a plain literal the text would end before it and
    // the BINARY option would be cut off.
    caller->send("\xFF\xFD\x01\xFF\xFB\x00"s);  // DO ECHO, WILL BINARY
    ASSERT_TRUE(rig.wait(*caller, "\xFF\xFD\x00"s));
    EXPECT_EQ(caller->got, "Callsign :\xFF\xFC\x01\xFF\xFD\x00"s) << "ECHO refused, BINARY agreed";
    caller->send("QA1ABC\r\npw\r\n");
    ASSERT_TRUE(rig.wait_host("*** CONNECTED to QA1ABC"));
    // Waits for this line end before clearing; arriving later, it would spoil the exact comparison
    // and satisfy the wait for "\r\n" too early.
    ASSERT_TRUE(rig.wait(*caller, "Password :\r\n")) << "the login's last line end";
    caller->got.clear();
    // The literal is split because b is a hex digit: "\xFFb" would be read as one escape.
    caller->send(
        "a\xFF\xFF"
        "b\r\n");
    ASSERT_TRUE(rig.wait_host("b\r\n"));
    EXPECT_TRUE(
        rig.host.ends_with("a\xFF"
                           "b\r\n"))
        << rig.host;
    rig.type("\x82\xA0\xFF\r");
    ASSERT_TRUE(rig.wait(*caller, "\r\n"));
    EXPECT_EQ(caller->got, "\x82\xA0\xFF\xFF\r\n") << "Shift-JIS as it is, FFh doubled";
    // 03h takes the TNC from converse back to command mode; without it the D would be sent to the
    // caller as text.
    rig.type("\x03\r");
    rig.type("D\r");
    EXPECT_TRUE(rig.wait_closed(*caller)) << "the BBS's disconnect ends the connection";
    EXPECT_TRUE(rig.wait_host("*** DISCONNECTED"));
}

// With eight places, ten callers connect and eight get a prompt. When callers[0] logs in, the
// count over the other nine is again eight: seven from before and one that waited.
TEST(NetLink, EightAtTheLoginAtOnceAndEachClosedAfterTheLoginTime) {
    Rig rig;
    std::vector<std::unique_ptr<Far>> callers;
    for (int i = 0; i < LoginGuard::MAX_AT_LOGIN + 2; ++i) callers.push_back(rig.dial_in());
    rig.run(500);
    int prompted = 0;
    for (const auto& c : callers) prompted += c->got == "Callsign :" ? 1 : 0;
    EXPECT_EQ(prompted, LoginGuard::MAX_AT_LOGIN) << "the others wait for a place";
    // One logs in: its place goes to a caller that waited.
    callers[0]->send("QA1ABC\r\npw\r\n");
    ASSERT_TRUE(rig.wait_host("*** CONNECTED to QA1ABC"));
    rig.run(300);
    prompted = 0;
    for (std::size_t i = 1; i < callers.size(); ++i) prompted += callers[i]->got.empty() ? 0 : 1;
    EXPECT_EQ(prompted, LoginGuard::MAX_AT_LOGIN) << "one that waited took the place";

    // Passes a time in the future instead of sleeping: callers prompted before now have then used
    // up their login time.
    rig.link->tick(sim::now_ms() + NetLink::LOGIN_TIME_MS);
    for (std::size_t i = 1; i < callers.size(); ++i)
        EXPECT_TRUE(rig.wait_closed(*callers[i])) << "caller " << i << " after the login time";
    EXPECT_FALSE(callers[0]->closed) << "a caller past the login stays";
    EXPECT_NE(rig.log.find("login time-out for 127.0.0.1"), std::string::npos) << rig.log;
}

TEST(NetLink, ABlockedAddressIsRefusedEvenWithTheRightPassword) {
    Rig rig;
    // Has to be prompted before the failures are entered, since a blocked address gets no prompt
    // at all, as the second caller shows.
    auto at_login = rig.dial_in();
    ASSERT_TRUE(rig.wait(*at_login, "Callsign :"));
    for (int i = 0; i < LoginGuard::FAILURES_TO_BLOCK; ++i)
        rig.guard.failed("127.0.0.1", sim::now_ms());
    at_login->send("QA1ABC\r\npw\r\n");
    ASSERT_TRUE(rig.wait_closed(*at_login));
    EXPECT_TRUE(at_login->got.ends_with("Invalid callsign or password\r\n")) << at_login->got;
    auto later = rig.dial_in();
    ASSERT_TRUE(rig.wait_closed(*later));
    // The exact comparison shows that the refusal comes in place of the callsign prompt, not after
    // it.
    EXPECT_EQ(later->got, "*** too many failed logins, try later\r\n");
    EXPECT_EQ(rig.host.find("CONNECTED"), std::string::npos);
    EXPECT_NE(rig.log.find("refused 127.0.0.1: blocked"), std::string::npos) << rig.log;
    EXPECT_EQ(rig.log.find("login QA1ABC"), std::string::npos) << rig.log;
}

}  // namespace
}  // namespace sola::net
