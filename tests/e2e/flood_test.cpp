// A port whose device never pauses: a TCP "TNC" on port 3 that floods the
// server with text. The other ports keep answering their callers and the
// server's memory stays small while it lasts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "support/bbs_fixture.h"
#include "support/flood_peer.h"

namespace sola::e2e {
namespace {

// Generous on purpose: a server that gives the flood every turn never
// answers at all; the figure itself is the benchmark's.
constexpr int ANSWER_MS = 5000;
constexpr long RSS_LIMIT_KIB = 64 * 1024;

TEST(Flood, OtherPortsAnswerAndMemoryStaysSmall) {
    FloodPeer flood;
    BbsFixture bbs({.ports = 2,
                    .config = {"DEVICE3 tcp://127.0.0.1:" + std::to_string(flood.port())},
                    .server_env = {small_asan_quarantine()}});
    bbs.start();

    auto one = bbs.call("QA1ABC", 1);
    auto two = bbs.call("QA2ABC", 2);
    ASSERT_TRUE(one->wait_for(" >\r\n", ANSWER_MS)) << one->link().received();
    ASSERT_TRUE(two->wait_for(" >\r\n", ANSWER_MS)) << two->link().received();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    long most_kib = 0;
    int rounds = 0;
    while (std::chrono::steady_clock::now() < until) {
        for (Caller* c : {one.get(), two.get()}) {
            c->link().take();
            c->send_line("JP");
            ASSERT_TRUE(c->wait_for(" >\r\n", ANSWER_MS)) << "round " << rounds;
            EXPECT_NE(c->link().received().find("Port["), std::string::npos);
        }
        most_kib = std::max(most_kib, resident_kib(bbs.server().pid()));
        ++rounds;
    }
    EXPECT_GT(flood.sent(), 0u);
    EXPECT_LT(most_kib, RSS_LIMIT_KIB) << "the server grew to " << most_kib << " KiB";
}

}  // namespace
}  // namespace sola::e2e
