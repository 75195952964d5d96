// The partner table as a sysop may write it, or as a damaged file holds
// it: every partner taken has a callsign, a host and a port, every step a
// text, and no callsign twice.
#include <set>
#include <string>

#include "fuzz/fuzz_check.h"
#include "net/partner_table.h"
#include "sim/callsign.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sola;
    std::vector<std::string> errors;
    const net::PartnerTable t = net::parse_partner_table(fuzz::text(data, size), errors);
    std::set<std::string> calls;
    for (const net::Partner& p : t.partners) {
        fuzz::require(sim::normal_callsign(p.call) == p.call, "a partner's callsign is canonical");
        fuzz::require(!p.host.empty() && p.port > 0 && p.port <= 65535, "a host and a port");
        fuzz::require(calls.insert(p.call).second, "no callsign twice");
        fuzz::require(t.find(p.call) == &p, "each partner is found by its callsign");
        for (const net::ScriptStep& s : p.steps) fuzz::require(!s.text.empty(), "a step has text");
    }
    for (const std::string& e : errors)
        fuzz::require(e.starts_with("line "), "errors name the line");
    return 0;
}
