// Upload (key U): a text file sent to the TNC line by line, each line as
// its text and a carriage return, a line longer than 255 bytes in pieces of
// 255. Paced only by the transmitter.
#pragma once

#include "common/shortstr.h"

namespace sola::kotori {

inline ShortStr<15> SEND_FN;  // the upload file's name as typed

// Asks for the name and sends the file; a file that cannot be opened is
// answered with "ファイルが見つかりません！" and nothing is sent.
void FILE_SEND();

}  // namespace sola::kotori
