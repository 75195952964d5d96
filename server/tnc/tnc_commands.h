// Talking to the TNC itself: commands in command mode, the pending CONOK
// request, and the switches between command mode and transparent mode with
// the guard times a TNC needs before it takes its escape characters.
#pragma once

#include <string_view>

namespace sola {

// Reads whatever the TNC has sent so far (shown when TNCECHO is set),
// keeping a connect report among it; true when it kept one.
bool DRAININPUT();
// One command line to the running port's TNC; its answer is not awaited.
void TNCCOMMAND(std::string_view text);
// Sends the pending CONYESNO request ("CONOK ON" / "CONOK OFF") and clears it.
void CONOKSET();
// Escapes the TNC from transparent mode to command mode; sets TNCMODE.
void COMMANDMODE();
// Switches the TNC from command mode to transparent mode; clears TNCMODE.
void TRANSMODE();
// Right after TRANSMODE for a caller: drops what the TNC said in command
// mode before it took "T" (a prompt, a report of a station that called
// meanwhile), which would otherwise open the caller's first line, and the
// lines TRANSMODE kept from before its prompt. The caller, not greeted
// yet, has nothing to say by then; a partner we call does.
void DROPTNCTALK();
// The console's check that port (first character of text, a digit) has a TNC.
void TNCCHECK(std::string_view text);

}  // namespace sola
