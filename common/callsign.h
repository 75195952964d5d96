// Callsigns: taken from a TNC's connect report, tested for plausibility
// before a caller is served, and checked against a port's permitted list.
#pragma once

#include <string>
#include <string_view>

namespace sola {

// From a line such as "*** CONNECTED to qa1abc-2 VIA relay": the callsign
// upper-cased, without SSID and at most 6 characters ("QA1ABC") ...
std::string MAKEUPCALLSIGN(std::string_view line);
// ... or with its SSID, at most 9 characters ("QA1ABC-2").
std::string MAKEUPCALLSSID(std::string_view line);

// The plausibility test of an amateur callsign on its first 6 characters.
bool CHECKCALLSIGN(std::string_view call);

// call: a callsign with SSID followed by one blank. True when the running
// port (CN) lets everyone in or lists it.
bool GCALLCHECK(std::string_view call);

}  // namespace sola
