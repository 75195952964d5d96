// Who the station on a port is to the forwarding: a partner because FWD.MB
// has a section for its callsign, and the partner its section describes
// (so that its private mail may go to it) when this BBS dialled it or when
// it called with the very callsign-SSID and port of its connect line.
#pragma once

#include <string>
#include <string_view>

#include "server/forwarding/fwd_partner.h"

namespace sola {

// The first FWD.MB section whose partner callsign is call (without SSID);
// false when there is none (no file, or no such section). Reads the file
// once and does not yield.
bool FINDFWDPARTNER(std::string_view call, FWDPARTNER& partner);

// The callsign-SSID a section's connect line dials: the first word of its
// last connect step ("C call", "X call", or a literal "C call" typed to a
// node), "-0" dropped; without a connect step, the partner's callsign.
std::string CONNECTCALL(const FWDPARTNER& partner);

// For the caller just connected to the running task's port (CONCALL,
// CALLSSID): PARTNERCALLER and PARTNERPROVEN from FWD.MB and FWDPRIVATE.
void IDENTIFYCALLER();
// The running task's port has dialled partner itself and it answered.
void DIALLEDPARTNER();

// The caller's section as FBBIN and FWDREQUEST serve it: private mail
// only when the caller is proven to be that partner. False without one.
bool CALLERPARTNER(FWDPARTNER& partner);

}  // namespace sola
