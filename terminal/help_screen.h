// The help screen of key H: the command keys and what they do.
#pragma once

namespace sola::kotori {

// Written into the conversation: the title in green, the rest in cyan, then
// white again (the colours the PC-98 escape sequences gave it).
void HELP();

}  // namespace sola::kotori
