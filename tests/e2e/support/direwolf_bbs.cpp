// The bridged BBS's options and the caller's posting.
#include "support/direwolf_bbs.h"

#include "sim/escaped_text.h"

namespace sola::e2e {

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
    const std::size_t from = caller.received().size();
    caller.send(sline + "\r");
    if (!caller.wait_for("Subject:\r", timeout_ms, from)) return {};
    caller.send(subject + "\r");
    const std::size_t asked = caller.received().size();
    if (!caller.wait_for("Pse Message #", timeout_ms, asked)) return {};
    const std::size_t at = caller.received().find("Pse Message #", asked) + 13;
    if (!caller.wait_for("\r", timeout_ms, at)) return {};
    const std::string number = caller.received().substr(at, caller.received().find('\r', at) - at);
    const std::size_t sent = caller.received().size();
    caller.send(text + "/EX\r");
    if (!caller.wait_for(AIR_PROMPT, timeout_ms, sent)) return {};
    return number;
}

}  // namespace sola::e2e
