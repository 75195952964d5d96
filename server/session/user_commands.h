// The commands with which a user looks after the personal record and looks
// at who else is about: N (name, home BBS, QTH, postal code, prompt mode),
// C (board) and J (recent logins and port status).
#pragma once

#include <string_view>

namespace sola {

// Each takes the text after the command letter (a single blank for the
// letter alone).
void NCOMMAND(std::string_view arg);
void CCOMMAND(std::string_view arg);
void JCOMMAND(std::string_view arg);

}  // namespace sola
