// Capture (key D): every byte received on the selected channel also goes,
// exactly as received, into a file the operator names.
#pragma once

#include "common/shortstr.h"

namespace sola::kotori {

inline bool DOWN_FLAG = false;  // capture is on
inline ShortStr<15> REC_FN;     // the capture file's name as typed

// Off: asks for a name, creates the file (an existing one is overwritten)
// and shows "IOResult=" with the creation's result, 0 or the system's error
// number; capture is on only when it is 0. On: closes the file.
void FILE_REC();
// While capture is on, one received byte into the file (00h included).
void CAPTUREBYTE(char c);
// Closes the file when capture is on.
void CLOSECAPTURE();

}  // namespace sola::kotori
