// The S line of a posting: "B" or "P", a blank, the addressee, then in any
// order " @ " destination BBS, " < " author, " $" bulletin identifier and,
// at the console only, " << " a file to upload.
#pragma once

#include <string>
#include <string_view>

#include "common/dir_record.h"

namespace sola {

// Fills TOCALL, TOBBS, FROMCALL and LOCATION from the upper-cased line
// (kind letter first); caller stands in for a missing or implausible
// author. True when the line asks for an upload (" << ").
bool SPLITSEND(std::string_view caller, std::string_view line, DIRFILE& record);

// The upload's file name: the text after " << ", blanks removed at both ends.
std::string UPLOADNAME(std::string_view line);

}  // namespace sola
