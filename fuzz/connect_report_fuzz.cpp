// The TNC's report of a caller, "*** CONNECTED to QA1ABC-2 VIA RELAY", the
// first thing the air tells the server: the callsign taken from it with and
// without its SSID, the port's permitted list, and the plausibility test.
#include <string>

#include "common/callsign.h"
#include "common/soladef.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sola;
    const std::string_view line = fuzz::text(data, size);
    const std::string call = MAKEUPCALLSIGN(line);
    const std::string ssid = MAKEUPCALLSSID(line);
    fuzz::require(call.size() <= 6 && ssid.size() <= 9, "callsigns fit their fields");
    fuzz::require(call.find('-') == std::string::npos, "the callsign has no SSID");
    // The session keeps the one with SSID; the base callsign taken from it
    // later must be the one the report gave.
    fuzz::require(MAKEUPCALLSIGN(ssid) == call, "the SSID form gives the same callsign");
    CHECKCALLSIGN(call);

    CN = 1;
    GCALL[1].clear();
    fuzz::require(GCALLCHECK(ssid + " "), "a port without a list lets everyone in");
    if (!ssid.empty()) {
        GCALL[1] = "QA9XYZ " + ssid + " ";
        fuzz::require(GCALLCHECK(ssid + " "), "a listed caller is let in");
    }
    return 0;
}
