// Dialling a partner through the TNC with the connect script of its FWD.MB
// section: the first step is a TNC command, every later one text sent
// through the link already made (a node's connect command, for instance).
#pragma once

#include "server/forwarding/fwd_partner.h"

namespace sola {

// True when every step was answered; the port then has CONN and CONCALL
// of the partner. A failed attempt always ends logged out, so the TNC is
// back in command mode with its beacon renewed.
bool FWDCONNECT(const FWDPARTNER& partner);

}  // namespace sola
