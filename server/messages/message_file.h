// Message files: where the text of message n lives (the directory of its
// last digit, the number as the name, ".A", ".B", ... when that name is
// taken), and the two small file tests every message operation uses.
#pragma once

#include <string>
#include <string_view>

#include "common/soladef.h"

namespace sola {

// PATH_MSG + "MSGd\" for the last digit d of the number.
std::string MSGDIRPATH(std::string_view number);
// The first free name for message number's file: the number itself, then
// the number with ".A" to ".Z"; empty when all 27 are taken.
std::string MSGFILEPATH(std::string_view number);

// True when path names a file that can be opened for reading.
bool FILEEXIST(std::string_view path);
// The file's size right-aligned in five columns; from 100000 bytes on its
// first five digits.
ShortStr<5> FILESIZETEXT(std::string_view path);

}  // namespace sola
