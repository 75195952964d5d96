// The renumber tool: compacts the message directory SOLA.DIR offline and
// gives the messages new consecutive numbers by one of three methods, then
// sets SOLA.NUM so that the server continues after them. Message files are
// not touched: each record keeps its FILEPATH.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/soladef.h"

namespace sola::renumber {

inline constexpr const char* BACKUP_DIR = "SOLA.$$$";  // the directory before compaction

// The state of one run, as the program shows it.
inline std::int32_t MINIMAMNUMBER = 0;  // lowest and highest live numbers
inline std::int32_t MAXIMAMNUMBER = 0;
inline NUMSTR MINNUMBER;
inline NUMSTR MAXNUMBER;
inline std::int32_t ALIVEMSG = 0;  // records kept by the compaction

// The compacted directory, record after record as it will be written.
inline std::string DIRBYTES;
inline bool DIRLOADED = false;  // SOLA.DIR existed and held a record

// CONFIG.BBS of the working directory by the tool's rules: the key is the
// text before the first blank or tab, and only DAT is used. False when the
// file cannot be opened.
bool BBSSETUP();
void CONFIGLINE(std::string_view line);

// Keeps SOLA.DIR as SOLA.$$$, drops its free slots (the first record always
// stays) and builds the index and the number range.
void SETUPDIR();

// The record position of the number in the compacted directory, or -1.
// Several records with one number: the one the server's index meets first,
// which is the later record.
std::int32_t GETSEEKNUMBER(std::string_view number);

// The number after text in the run's direction: up for methods 1 and 2,
// down for method 3.
std::string NEXTNUMBER(std::string_view text, char job);

// Writes the number, cut to its digits, as the whole of SOLA.NUM.
void PUTMAILNUMBER(std::string_view text);

// One renumbering run over the compacted directory; newnumber is the first
// new number. Shows each step, then writes SOLA.DIR and SOLA.NUM.
void RENUMBER(char job, std::string newnumber);

// The whole program: arguments without the program name; the exit code.
int SOLA_DIR_RENUMBER(const std::vector<std::string>& args);

}  // namespace sola::renumber
