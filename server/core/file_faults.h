// File faults the server lives through and the sysop must hear of: a record
// file found damaged at start-up, a write that failed in mid-operation. Each
// is one red line on the console, whichever port the monitor follows, and
// the same line on standard error, where a headless server's service
// manager keeps it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sola {

void FILEFAULT(std::string_view line);
// "writing PATH: " and the system's error text.
void WRITEFAULT(std::string_view path, int err);
// What a caller hears when the operation was not saved: disk full (no
// space, the file-size limit), a text past MAXSIZE (EMSGSIZE) or another
// disk error.
std::string NOTSAVED(int err);

// One line for a record file found damaged at start-up, when it is: the
// records that cannot be valid (how many, the byte where the first begins)
// and the bytes of an incomplete record at its end, all of them ignored.
// The file itself is left as it is.
void DAMAGEREPORT(std::string_view path, std::int64_t bad, std::int64_t firstbad,
                  std::int64_t tornbytes);

// Whether a message of more bytes may still be written: the free space of
// the data drive less bytes stays at DISKRESERVE or above. Unknown free
// space counts as enough, and a failed write is caught all the same.
bool ROOMFOR(std::int64_t bytes);

}  // namespace sola
