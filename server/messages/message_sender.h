// Streaming a message file to the running task's caller (readers and
// outgoing forwarding alike), and the console's page pause.
#pragma once

#include <string_view>

namespace sola {

// raw: the file as it is; otherwise its leading routing lines are sent as
// one "Path:" line. Paced on a direct line (kind 255) by WAITSEC.
void SENDMAILTEXT(std::string_view path, bool raw);

// At the console with MORE on, every 20th line: "--more--" until a key;
// Q ends the output (go false). Elsewhere nothing.
void MOREPAUSE(int count, bool& go);

}  // namespace sola
