// The message directory SOLA.DIR and its in-memory index MSGINDEX: loading
// at start-up, lookups by number, and reading and writing single records.
// Every record write goes through WRITEDIR, which keeps the index in step.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/dir_record.h"
#include "server/messages/index_state.h"

namespace sola {

// Builds MSGINDEX from SOLA.DIR (empty when the file is missing), then loads
// the reject list. Called once before the tasks start.
void LOADINDEX();
// Adds the record's entry at its place in index order: before the first
// entry whose number is not greater, compared as text (so 99 before 100).
void APPENDMEM(const DIRFILE& record, std::int32_t position);

// The record position of the entry numbered exactly number, or -1.
std::int32_t GETSEEKNUMBER(std::string_view number);
// The entry numbered exactly number (the first in index order), or null.
// Valid until the next directory write.
const DIRNODE* INDEXENTRY(std::string_view number);
// Whether the (normalised) number is live; its board and YYMMDDHHMM then.
bool LOOKUPINDEX(std::string_view number, char& board, LASTSTR& written);
// Whether a message in use (live, killed or being received) holds n.
bool NUMBERINUSE(std::int32_t n);

// Reads the record of number; true when it exists and is in use. Yields.
bool READDIR(std::string_view number, DIRFILE& record);
// Stores the record under number: in its own slot, else in the free slot
// with the lowest number, else appended. Yields after the write. False,
// with errno set, the index unchanged and the console told, when the
// write failed.
bool WRITEDIR(const DIRFILE& record, std::string_view number);

}  // namespace sola
