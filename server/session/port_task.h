// The port task: the entry procedure of tasks 1 to 3, one radio port each.
#pragma once

namespace sola {

// Sets up the channel and TNC of port CN, then serves the port for ever:
// connect reports, caller checks, sessions, forwarding runs, shutdown.
void PORTTASK();

}  // namespace sola
