// The network of test BBSs: every BBS shares the one simulator, on the
// same faster clock, and waits for a caller's logout to finish (its
// beacon) before the next caller comes.
#include "support/bbs_network.h"

#include <chrono>
#include <thread>

namespace sola::e2e {

namespace {

// Drives several BBS servers that hang on one simulator, with helpers that play the caller and the
// sysop. Network makes the simulator first and passes its pointer to each fixture it adds;
// BbsNetwork wraps that for gtest. A BBS from bbs() is prepared but not running, so a test starts
// it before it posts or forwards. The helpers judge progress by the text received on the link and
// on the server's console.
const std::string PROMPT = " >\r\n";
const std::string RUN_END = "Forwarding End. [1]";
constexpr int RUN_MS = 120000;

}  // namespace

Network::Network(const std::vector<std::string>& calls, int ports, int faster)
    : ports_(ports),
      faster_(faster),
      sim_(std::make_unique<TncSim>(
          TncSim::Options{.tncs = network_tncs(calls, ports), .faster = faster})) {}

BbsFixture& Network::bbs(const std::string& call, const std::string& fwdmb,
                         const std::vector<std::string>& config) {
    std::vector<std::string> lines = {"TIMEOUT 1"};
    lines.insert(lines.end(), config.begin(), config.end());
    // The fixtures are held by pointer, so a reference handed out earlier stays good when a later
    // call makes the vector grow.
    auto& b = bbs_.emplace_back(std::make_unique<BbsFixture>(BbsOptions{.ports = ports_,
                                                                        .faster = faster_,
                                                                        .config = lines,
                                                                        .call = call,
                                                                        .shared_sim = sim_.get()}));
    b->prepare();
    // Comes after prepare(), which makes the installation this file goes into.
    b->dir().write("dat/FWD.MB", fwdmb);
    return *b;
}

void BbsNetwork::SetUp() {
    net_ = std::make_unique<Network>(NETWORK_BBS, 1, FASTER);
    sim_ = &net_->sim();
}

std::string post_message(BbsFixture& bbs, const std::string& user, const std::string& sline,
                         const std::string& subject, const std::string& text) {
    auto c = bbs.call(user);
    EXPECT_TRUE(c->wait_for(PROMPT)) << c->link().received();
    c->send_line(sline);
    // EXPECT rather than ASSERT: a missed answer is recorded and the session still goes on to its
    // logout.
    EXPECT_TRUE(c->wait_for("Subject:\r\n")) << c->link().received();
    c->send_line(subject);
    EXPECT_TRUE(c->wait_for("Pse Message #")) << c->link().received();
    c->send_line(text);
    c->send_line("/EX");
    EXPECT_TRUE(c->wait_for(PROMPT)) << c->link().received();
    c->send_line("B");
    EXPECT_TRUE(c->wait_for("*** DISCONNECTED", 20000));
    EXPECT_TRUE(bbs.logged_out(1, 20000));
    const std::string r = c->link().received();
    const std::size_t at = r.find("Pse Message #");
    if (at == std::string::npos) return {};
    // 13 is the length of "Pse Message #": with that text at 0 and "42\r" after it, the CR is at
    // 15 and 15 - 0 - 13 = 2 characters are taken.
    return r.substr(at + 13, r.find('\r', at) - at - 13);
}

void start_forwarding(const std::vector<BbsFixture*>& bbss) {
    // Watching port 1 (Ctrl-B), so that its end shows on the console. A start
    // is taken only after the port's schedule check ran again since a last
    // run: give the ports that turn.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The bytes are written as two literals because a hex escape takes every hex digit after it:
    // "\x061" would be the single character 0x61.
    for (BbsFixture* b : bbss)
        b->server().write_stdin(
            "\x02\x06"
            "1\r");
}

void run_forwarding(BbsFixture& bbs) {
    // Counted before the start, since the console output keeps the end lines of earlier runs: with
    // one there already, the wait needs a second.
    const std::size_t before = occurrences(bbs.server().out(), RUN_END);
    start_forwarding({&bbs});
    EXPECT_TRUE(bbs.server().wait_for_out(
        [before](const std::string& out) { return occurrences(out, RUN_END) > before; }, RUN_MS))
        << bbs.server().out();
}

::testing::AssertionResult in_order(const std::string& text,
                                    const std::vector<std::string>& pieces) {
    std::size_t at = 0;
    for (const std::string& p : pieces) {
        const std::size_t found = text.find(p, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure()
                   << "missing, in order: " << ::testing::PrintToString(p) << "\nafter "
                   << ::testing::PrintToString(text.substr(0, at));
        // The search goes on behind the piece just found, so a piece listed twice must occur
        // twice, and pieces cannot overlap.
        at = found + p.size();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace sola::e2e
