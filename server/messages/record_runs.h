// Long walks over the message directory: the searches for forwarding and
// the like visit thousands of records one after another. Reading each with
// READDIR costs a file open, a seek and a yield per record; here the
// records of a run of numbers are read in as few reads of SOLA.DIR as their
// places allow and visited together, with one yield per run, so that a walk
// over the whole directory takes a fraction of a second and still lets the
// other ports answer between runs.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "common/dir_record.h"

namespace sola {

// Records visited between two yields: a run takes well under a
// millisecond to read and test.
inline constexpr std::size_t RECORDRUN = 256;

// Visits, in the order given, the record of each number that READDIR would
// find (in use), yielding after every run of RECORDRUN numbers. The numbers
// of a run are looked up and read just before they are visited, in the
// same turn. visit returns false to end the walk; the result is false
// when it did.
bool VISITRECORDS(const std::vector<NUMSTR>& numbers,
                  const std::function<bool(const NUMSTR&, const DIRFILE&)>& visit);

}  // namespace sola
