// The console callsign entry (Ctrl-U): a small box over the screen in which
// the sysop types the callsign that the console session is to use.
#pragma once

namespace sola {

// Asks for a callsign until the answer is empty, SYSOP or plausible, then
// sets CONSOLECALL ("Sysop" for SYSOP or the BBS's own callsign; an empty
// answer keeps it) and puts the screen back as it was. Waits for the keys
// without yielding: the whole server stands still while the box is open.
void CONSOLECALLENTRY();

}  // namespace sola
