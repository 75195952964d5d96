// The console status screen: the frame drawn once on the status bank, and the
// fields that each task refreshes on its own turn.
#pragma once

#include <cstdint>
#include <string>

namespace sola {

void DRAWFRAME();
// Refreshes the running task's fields; returns at once unless the status
// bank is meant to be seen. Also lets the console draw what is due. The
// arrow moves to the running task's row unless told not to: the scheduler
// leaves it where it is for a task that only waited, so that an idle
// server's screen stays still and costs no frames.
void DISPSCREEN(bool arrow = true);
// True while the status bank with its clock is on a terminal: the clock
// then wants a refresh every second.
bool STATUSCLOCKSHOWN();
// The free-memory field (column 64, row 6), also shown while the index loads.
void SHOWFREEMEMORY();

// The texts of the two figures, as they go on the screen.
std::string disk_free_field(std::int64_t bytes);    // 11 columns
std::string free_memory_field(std::int64_t bytes);  // 11 columns
int disk_free_colour(std::int64_t bytes);

}  // namespace sola
