// The server program: its command line, start-up in its fixed order, the
// dispatcher loop, and the two ends (immediate, orderly).
#pragma once

#include <string>
#include <vector>

namespace sola {

struct CommandLine {
    bool headless = false;
    bool help = false;
    std::string error;                // an unknown option
    std::vector<std::string> speeds;  // positional, in order (at most three used)
};

// Options begin with "--" and never shift the positional speeds.
CommandLine PARSECOMMANDLINE(int argc, const char* const* argv);

// BAUDRATE of ports 1..3 from the positional speeds: 9600 when missing, a
// value that is not a number gives 0.
void SETBAUDRATES(const std::vector<std::string>& speeds);

// The dispatcher loop: a cycle of the five tasks, then the exit test, until
// EXIST is set (by the console, by a stop signal, or here once ports 1 to 3
// have all closed after an orderly shutdown).
void DISPATCH();

// The whole program; returns the exit code.
int SOLAMAIN(int argc, const char* const* argv);

}  // namespace sola
