// The terminal's channels come from the installation it is started in: the
// DEVICE1 to DEVICE3 lines of CONFIG.BBS in the working directory, read the
// way the server reads them. Nothing else of CONFIG.BBS concerns the
// terminal, so it reads nothing else (and makes no directories).
#pragma once

namespace sola::kotori {

// Sets DEVICE[1..3] from CONFIG.BBS (a port without a line: empty). False
// when CONFIG.BBS cannot be opened.
bool READDEVICES();

}  // namespace sola::kotori
