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
// A size right-aligned in the five columns of the SIZE field. One that
// does not fit shows as the largest that does, 99999: its first five
// digits would tell a size many times smaller.
inline constexpr std::int64_t MAXSIZETEXT = 99999;
ShortStr<5> SIZETEXT(std::int64_t bytes);
// The file's size so.
ShortStr<5> FILESIZETEXT(std::string_view path);

}  // namespace sola
