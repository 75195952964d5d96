// Running the maintenance tools as a sysop does, for the end-to-end tests:
// in an installation directory, with the answers typed on standard input.
#pragma once

#include <string>
#include <vector>

#include "support/process.h"

namespace sola::e2e {

struct ToolRun {
    int code = -1;    // exit code; -1 when it did not end in time
    std::string out;  // standard output, UTF-8
    std::string err;
};

// Runs the program in dir with the answers on standard input (closed after
// them) and waits for its end.
ToolRun run_tool(const std::string& program, const TempDir& dir,
                 const std::vector<std::string>& args = {}, const std::string& input = "");

// True when another process holds the lock of the data directory datdir
// (a path relative to the installation, or empty).
bool lock_held(const TempDir& dir, const std::string& datdir);

}  // namespace sola::e2e
