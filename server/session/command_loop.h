// The command interpreter: the session of one logged-in station on port CN.
// It prompts, reads a line and dispatches on its first character until the
// station logs out, the link drops or the input times out. Users, the sysop
// at the console and partner BBSs (recognised by their system identifier
// line) all go through it.
#pragma once

#include <string>
#include <string_view>

namespace sola {

// Returns when CONN of the port is false; counts the session out of USERS.
void COMMANDLOOP();

// The feature field of a system identifier line: the text after its last
// "-", or after "[" when it has none ("BFHM$]" of "[ABC-1.0-BFHM$]"). False
// when the line is not one: it does not end with "$]".
bool SIDFEATURES(std::string_view line, std::string& features);

}  // namespace sola
