// A partner that called in and asks with "F>" for the messages waiting for
// it: it is looked up in FWD.MB by its callsign (whatever port and hours
// its section names), served with send lines, and the connection ends.
#pragma once

namespace sola {

void FWDREQUEST(int port);

}  // namespace sola
