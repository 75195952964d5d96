// The bridged BBS's options and the caller's posting.
#include "support/direwolf_bbs.h"

#include "sim/escaped_text.h"

namespace sola::e2e {

// Puts BBS fixtures behind the TNC bridge and plays a caller who posts on them over the modems.
// bridged_bbs ties a fixture to a bridge by its device address and its log; it keeps a reference,
// so the bridge must outlive the fixture. The two structs declare air, bridges and BBSs in that
// order, since each needs the one before it and they are destroyed in reverse. post_over_air
// expects a caller at the prompt and leaves it there, so post_bulletins can call it in a loop.
BbsOptions bridged_bbs(TncBridge& bridge, const std::string& call, int faster) {
    BbsOptions o;
    o.faster = faster;
    o.call = call;
    o.devices = {bridge.device(call + "-1")};
    // The bridge logs the lines the server gives its TNC, escaped.
    o.tnc_wait = [&bridge](int, std::string_view text, int ms) {
        return bridge.wait_log(sim::escape_bytes(text), ms);
    };
    return o;
}

std::string post_over_air(AgwStation& caller, const std::string& sline, const std::string& subject,
                          const std::string& text, int timeout_ms) {
    // Each wait starts at the length received so far, so the same words from an earlier post do
    // not count.
    const std::size_t from = caller.received().size();
    caller.send(sline + "\r");
    if (!caller.wait_for("Subject:\r", timeout_ms, from)) return {};
    caller.send(subject + "\r");
    const std::size_t asked = caller.received().size();
    if (!caller.wait_for("Pse Message #", timeout_ms, asked)) return {};
    const std::size_t at = caller.received().find("Pse Message #", asked) + 13;
    // The number may arrive split over two frames; only the CR shows that it is complete.
    if (!caller.wait_for("\r", timeout_ms, at)) return {};
    const std::string number = caller.received().substr(at, caller.received().find('\r', at) - at);
    const std::size_t sent = caller.received().size();
    // The text must end with its own CR, or "/EX" would not stand on a line by itself.
    caller.send(text + "/EX\r");
    if (!caller.wait_for(AIR_PROMPT, timeout_ms, sent)) return {};
    return number;
}

BridgedBbs::BridgedBbs(int faster, const std::string& start_tnc)
    : air({.modems = {"QA9DWA", "QA9DWB"}, .faster = faster}),
      bridge(air.agw_port(0), {"QA9BBS-1"}, faster),
      bbs(bridged_bbs(bridge, "QA9BBS", faster)) {
    bbs.dir().write("tnc/start.tnc", start_tnc);
    bbs.start();
}

BridgedPair::BridgedPair(int faster, const std::string& start_tnc)
    : air({.modems = {"QA9DWA", "QB9DWB"}, .faster = faster}),
      bridge_a(air.agw_port(0), {"QA1BBS-1"}, faster),
      bridge_b(air.agw_port(1), {"QB1BBS-1"}, faster),
      a(bridged_bbs(bridge_a, "QA1BBS", faster)),
      b(bridged_bbs(bridge_b, "QB1BBS", faster)) {
    a.prepare();
    b.prepare();
    for (BbsFixture* x : {&a, &b}) x->dir().write("tnc/start.tnc", start_tnc);
    // Only this side's file has a connect line, so the call goes from QA1BBS to QB1BBS.
    a.dir().write("dat/FWD.MB",
                  "F1 0023 QB1BBS\r\nC QB1BBS-1\r\nR CONNECTED\r\n@BULL\r\n***EOF\r\n");
    b.dir().write("dat/FWD.MB", "F1 0023 QA1BBS\r\n@BULL\r\n***EOF\r\n");
    a.start();
    b.start();
}

bool post_bulletins(BridgedPair& net, int count, const std::function<std::string(int)>& text,
                    int timeout_ms) {
    AgwStation user(net.air.agw_port(1), "QA2ABC");
    if (user.connect("QA1BBS-1", timeout_ms).find("CONNECTED") == std::string::npos) return false;
    if (!user.wait_for(AIR_PROMPT, timeout_ms)) return false;
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        // On a return from here the link is still up; the station's destructor then disconnects
        // it.
        if (post_over_air(user, "SB ALL @ JPN $A" + n + "_QA1BBS", "Bulletin " + n, text(i),
                          timeout_ms)
                .empty())
            return false;
    }
    user.send("B\r");
    if (user.wait_disconnected(timeout_ms).empty()) return false;
    // The logout is over once the beacon is renewed.
    return net.a.logged_out(1, timeout_ms);
}

}  // namespace sola::e2e
