// SIGTERM, SIGINT and SIGHUP as a request to end the server: the handler
// only notes the request (and cuts the idle sleep short); the dispatcher
// loop sees it at the end of its cycle and ends the immediate way.
#pragma once

namespace sola::platform {

void install_stop_signals();
bool stop_requested();

}  // namespace sola::platform
