// The SYSOP command: on a radio port a station listed in SYS earns the
// sysop's rights for the rest of its session by answering a challenge, in
// the manner of FBB: the BBS names a few random positions of the sysop's
// secret, and the sysop answers the characters found there. Only those
// characters cross the air, never the whole secret.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sola {

// The sysops' secrets, in PATH_DAT, one line "CALLSIGN secret" each; the
// file must be readable by its owner alone.
inline constexpr const char* SYSOPKEYS = "SYSOP.KEY";
inline constexpr std::size_t CHALLENGEPLACES = 5;
inline constexpr std::size_t SECRETMIN = 8;

// The secret of call in the text of SYSOP.KEY; empty when it has none.
std::string SECRETOF(std::string_view keys, std::string_view call);
// The answer holds the characters of secret at places (from 1), in order
// and one after the other; anything may stand around them.
bool ANSWERS(std::string_view answer, std::string_view secret,
             const std::vector<std::size_t>& places);

void SYSOPCOMMAND();

}  // namespace sola
