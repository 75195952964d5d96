// The R command: a message by number, or the next one from the task's read
// pointer that passes its board and its filters; at the console, a copy
// into a file instead.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/dir_record.h"

namespace sola {

// argument: the text after "R", as typed.
void READMAIL(std::string_view argument);

// The five header lines a reader sees before the text (PMB off):
// "Posted: ...", "Message-ID <...>  ...", "To  : ...", "From: ...",
// "Subject: ...". export: the form written by EXPORTMAIL.
std::vector<std::string> READERHEADER(const DIRFILE& record, bool export_form);

// The file name for an export of record to the place the sysop typed:
// the typed name when it has one, else one made from MAILBID that always
// names a file inside the typed directory.
std::string EXPORTNAME(std::string_view typed, const DIRFILE& record);

}  // namespace sola
