// The console's copy of a message into a file (R with " >> "): the reader's
// header lines, then the message file byte for byte.
#pragma once

#include <string_view>

#include "common/dir_record.h"

namespace sola {

// Appends to filename when it exists, else creates it. Every refusal is a
// console line in red; nothing goes to a caller.
void EXPORTMAIL(const DIRFILE& record, std::string_view filename);

}  // namespace sola
