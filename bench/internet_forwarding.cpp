// The batch exchange with the real FBB over TCP on loopback, the way a
// partner on the internet is reached: this BBS's port 1 is a tncnet TNC,
// FBB calls it with its FORWARD.SYS telnet line and V login, and it calls
// FBB's telnet port through the bridge's login script, with NOPAUSE on the
// port. Twenty Shift-JIS bulletins of 500 bytes to 10 KB go from this BBS
// to FBB, then twenty of the same sizes from FBB to this BBS, in one run;
// each way is timed from the link's start to its end as the bridge tells
// them. The same twenty go to a second BBS of this kind as well, for what
// the sending costs where the reader keeps up (FBB reads a TCP partner 256
// bytes each 50 ms). Everything runs on the real clock.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>

#include "support/bbs_fixture.h"
#include "support/bbs_network.h"
#include "support/direwolf_air.h"
#include "support/direwolf_bbs.h"
#include "support/fbb_exchange.h"
#include "support/fbb_peer.h"
#include "support/sola_dir.h"
#include "support/tncnet_files.h"

using namespace sola::e2e;

namespace {

constexpr int BULLETINS = 20;
constexpr int RUN_MS = 300000;
const std::string SOLA_CALL = "QA1BBS";
const std::string FBB_CALL = "QB1FBB";
// A second BBS of this kind, behind a bridge of its own: what this BBS's
// sending costs where the reader keeps up.
const std::string TWIN_CALL = "QC1BBS";
const NetLogin TWIN_LOGIN{SOLA_CALL, "sola-pw"};
const NetLogin POSTER{"QA1ABC", "poster-pw"};
const NetLogin FBB_LOGIN{FBB_CALL, "fbb-pw"};
const std::string PROMPT = " >\r\n";

std::string text_of(int i) {
    return numbered_text("掲示" + std::to_string(i), static_cast<std::size_t>(i * 500));
}

std::size_t total_bytes() {
    std::size_t n = 0;
    for (int i = 1; i <= BULLETINS; ++i) n += text_of(i).size();
    return n;
}

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Posts this BBS's bulletins as a telnet user; false when a step failed.
bool post_at_sola(int port) {
    TcpLink user(port);
    if (!net_login(user, POSTER) || !user.wait_for(PROMPT, 20000)) return false;
    for (int i = 1; i <= BULLETINS; ++i)
        if (!post_by_telnet(user, "SB ALL @ WW $S" + std::to_string(i) + "_" + SOLA_CALL,
                            sjis("掲示 ") + std::to_string(i), text_of(i)))
            return false;
    user.send("B\r\n");
    return user.wait_closed(20000);
}

// FBB starts its forwarding at each new minute: its bulletins are posted
// early in one, so that one call takes them all.
void await_start_of_minute() {
    for (;;) {
        const std::time_t t = std::time(nullptr);
        std::tm tm{};
        gmtime_r(&t, &tm);
        if (tm.tm_sec >= 1 && tm.tm_sec <= 15) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

// The time from the bridge's report of the link to its end; negative when
// one did not come.
double timed_link(TncBridge& bridge, const std::string& up, const std::string& call) {
    if (!bridge.wait_log(up + call, RUN_MS)) return -1;
    const auto start = Clock::now();
    if (!bridge.wait_log("link with " + call + " ended", RUN_MS)) return -1;
    return seconds(start, Clock::now());
}

}  // namespace

int main() {
    if (const std::string why = FbbPeer::unavailable(); !why.empty()) {
        std::printf("skipped: %s\n", why.c_str());
        return 0;
    }
    TempDir files;
    const int listen_port = free_loopback_port();
    FbbPeer fbb({.call = FBB_CALL,
                 .partner = SOLA_CALL,
                 .partner_port = listen_port,
                 .forward_login = FBB_CALL + "$W" + FBB_LOGIN.password + "$W"});
    const int twin_port = free_loopback_port();
    const std::string partners = tncnet_partners(
        files, FBB_CALL + " 127.0.0.1 " + std::to_string(fbb.telnet_port()) + " telnet\n" +
                   fbb_login_script({SOLA_CALL, FbbPeer::PARTNER_PASSWORD}) + TWIN_CALL +
                   " 127.0.0.1 " + std::to_string(twin_port) + " raw\n" +
                   fbb_login_script(TWIN_LOGIN));
    TncBridge bridge(
        "tncnet",
        {"--users", tncnet_users(files, {POSTER, FBB_LOGIN}), "--partners", partners, "--log-host",
         "--tnc", SOLA_CALL + "-1:0", "--listen", std::to_string(listen_port)},
        1);
    BbsOptions o = bridged_bbs(bridge, SOLA_CALL, 1);
    o.config = {"TIMEOUT 1", "FTIME1 2401", "NOPAUSE1 Y"};
    BbsFixture sola(o);
    sola.prepare();
    sola.dir().write("dat/FWD.MB", "F1 0023 " + FBB_CALL + "\r\nC " + FBB_CALL +
                                       "\r\nR CONNECTED\r\n@" + FBB_CALL +
                                       "\r\n@BULL\r\n***EOF\r\nF1 0023 " + TWIN_CALL + "\r\nC " +
                                       TWIN_CALL + "\r\nR CONNECTED\r\n@" + TWIN_CALL +
                                       "\r\n@BULL\r\n***EOF\r\n");
    TempDir twin_files;
    TncBridge twin_bridge("tncnet",
                          {"--users", tncnet_users(twin_files, {TWIN_LOGIN}), "--log-host", "--tnc",
                           TWIN_CALL + "-1:0", "--listen", std::to_string(twin_port)},
                          1);
    BbsOptions t = bridged_bbs(twin_bridge, TWIN_CALL, 1);
    t.config = o.config;
    BbsFixture twin(t);
    twin.prepare();
    twin.dir().write("dat/FWD.MB", "F1 0023 " + SOLA_CALL + "\r\n@BULL\r\n***EOF\r\n");
    twin.start();
    sola.start();
    fbb.start();
    if (!post_at_sola(listen_port)) {
        std::printf("posting at this BBS failed\n%s", bridge.log().c_str());
        return 1;
    }

    start_forwarding({&sola});
    const double out = timed_link(bridge, "connected to ", FBB_CALL);
    const double to_twin = timed_link(bridge, "connected to ", TWIN_CALL);
    sola.server().wait_for_out("Forwarding End. [1]", RUN_MS);

    await_start_of_minute();
    {
        auto user = fbb.login();
        for (int i = 1; i <= BULLETINS; ++i)
            fbb.post(*user, "SB ALL @ WW $F" + std::to_string(i) + "_" + FBB_CALL,
                     sjis("ＦＢＢ掲示 ") + std::to_string(i), text_of(i));
        user->send("B\r");
    }
    const double in = timed_link(bridge, "login ", FBB_CALL);

    int at_fbb = 0, at_sola = 0;
    {
        auto user = fbb.login();
        for (const FbbMessage& m : fbb.messages(*user))
            if (m.bid.ends_with("_" + SOLA_CALL)) ++at_fbb;
        user->send("B\r");
    }
    int at_twin = 0;
    for (int i = 1; i <= BULLETINS; ++i) {
        const std::string n = std::to_string(i);
        at_sola += static_cast<int>(live_with_bid(sola.dir(), "F" + n + "_" + FBB_CALL).size());
        at_twin += static_cast<int>(live_with_bid(twin.dir(), "S" + n + "_" + SOLA_CALL).size());
    }

    const double kib = static_cast<double>(total_bytes()) / 1024;
    std::printf(
        "%d bulletins of 500 bytes to 10 KB each way (%.0f KiB of text), link up to down:\n",
        BULLETINS, kib);
    std::printf("  this BBS sending to FBB: %6.1f s (%d arrived)\n", out, at_fbb);
    std::printf("  FBB sending to this BBS: %6.1f s (%d arrived)\n", in, at_sola);
    if (out > 0 && in > 0) std::printf("  ratio %.2f (goal: at most 1.20)\n", out / in);
    std::printf("  this BBS sending to another of its kind: %6.1f s (%d arrived)", to_twin,
                at_twin);
    if (to_twin > 0 && in > 0) std::printf(", %.2f of FBB's sending", to_twin / in);
    std::printf("\n");
    const bool whole = out > 0 && in > 0 && to_twin > 0 && at_fbb == BULLETINS &&
                       at_sola == BULLETINS && at_twin == BULLETINS;
    if (!whole) std::fprintf(stderr, "the bridge's log:\n%s\n", bridge.log().c_str());
    return whole ? 0 : 1;
}
