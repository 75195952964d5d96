// How the simulator and the bridges end: SIGINT or SIGTERM asks the poll loop
// to stop after its turn, and a peer that hangs up (SIGPIPE) ends nothing.
#pragma once

namespace sola::sim {

void install_stop_signals();
// Whether SIGINT or SIGTERM has come since install_stop_signals().
bool stop_requested();

}  // namespace sola::sim
