// Streaming a message file to the running task's caller (readers and
// outgoing forwarding alike), and the console's page pause.
#pragma once

#include <string_view>

namespace sola {

// raw: the file as it is; otherwise its leading routing lines are sent as
// one "Path:" line. Paced on a direct line (kind 255) by WAITSEC.
void SENDMAILTEXT(std::string_view path, bool raw);
// The file as it is, for a partner of the batch exchange: a line that the
// partner would take for the end or the abort of the message goes out
// behind a blank and so stays text. For a partner that keeps messages
// whole that is only a line "/EX" alone; for others any line that begins
// with "/EX" or "/AB", in any case.
void SENDBATCHTEXT(std::string_view path, bool whole);

// At the console with MORE on, every 20th line: "--more--" until a key;
// Q ends the output (go false). Elsewhere nothing.
void MOREPAUSE(int count, bool& go);

}  // namespace sola
