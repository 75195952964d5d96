// The line conversation with the user of the running task: text out
// (through the TNC on a radio port, to the session bank on the console) and
// lines in, with the input time-out, backspace editing that knows two-byte
// characters, and a per-port line buffer (LINEBUF) that keeps a partial
// line from one call to the next while the port is idle.
#pragma once

#include <string>
#include <string_view>

namespace sola {

// The Shift-JIS lead bytes that backspace editing and the list lines treat
// as the first half of a two-byte character: 81h-84h, 88h-9Fh, E0h-EAh.
bool ISLEADBYTE(unsigned char b);

// Every byte but 00h to the running task's user; on a port the rest is
// dropped silently once the link is down.
void SENDTEXT(std::string_view text);
// The text and a carriage return; on the console, or with the link down,
// the monitor's line is ended instead.
void SENDLINE(std::string_view text);

// The next line of the running task's user, without its carriage return;
// empty when none was completed. Sets TIMEOUTFLG of the task when the input
// time-out ran out, at the prompt or in the middle of a line. With show
// false the line's bytes are not written to the console monitor (an answer
// to a challenge, which the service log must not keep).
void READLINE(std::string& line, bool show = true);

// A line in which the TNC reports that a station has connected.
bool ISCONNECTREPORT(std::string_view line);
// Reading the TNC's answers around a command must not lose a caller: a
// connect report among them is kept (the newest wins) until the port task
// takes it.
void KEEPCONNECTREPORT(std::string_view line);
// The kept report, or empty; it is no longer kept afterwards.
std::string TAKEKEPTCONNECT();
// Reads every byte the TNC has sent so far, up to a bound that no TNC's
// answer comes near (shown when `show` is set), yielding as it goes, in
// lines as READLINE assembles them: a connect report is kept, every other
// line is dropped, and a line not yet ended waits in LINEBUF only when it
// may be the start of a report (a prompt would stick to the next line).
// True when it kept a report.
bool READTNCOUTPUT(bool show);

}  // namespace sola
