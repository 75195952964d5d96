// The cooperative task scheduler: five tasks and the dispatcher as stackful
// coroutines in one thread, run strictly in the order 0, 1, 2, 3, 4, main;
// and the tick time base (1000 ticks a second, read modulo 30000) that every
// wait and time-out rests on.
#pragma once

#include <cstdint>

namespace sola {

using PROCESS = void (*)();

// Prepares task n (0 to 4) to start `entry` on its first turn, on a
// guard-paged stack of at least 256 KiB.
void CREATETASK(PROCESS entry, int n);

// Runs one cycle from the dispatcher: tasks 0 to 4 once each, then back here.
void SWITCHTASK();

// The yield: on return the other tasks have had their turn and the status
// screen has been refreshed.
void NEXTTASK();

// Says that the running task's present turn only waits (for input or for
// time); when every task of two cycles in a row only waited, the
// dispatcher sleeps until input comes or the nearest time asked for below.
// Call it just before NEXTTASK in a waiting loop.
void WAITING();
// The same, and the task wants its turn again within due_ticks ticks, so
// the idle sleep ends no later than that.
void WAITING(std::int32_t due_ticks);
// The running task's present turn did work, whatever its WAITING says: it
// took input (a key, a byte from a channel), and what it did with it may be
// a request for another task (a flag, a queued TNC command) that the others
// must see before the dispatcher sleeps.
void DIDWORK();
// The running task tests the clock (a forwarding time, a new day, the
// status clock) and wants a turn within ticks from now, whatever its
// yields meanwhile say. Each task keeps its earliest such time until it
// has had a turn after it.
void WAKEAFTER(std::int32_t ticks);
// Ticks from now to just past the next whole second or minute of the time
// of day: what a task that tests the clock at that grain asks WAKEAFTER for.
std::int32_t TICKSTOSECOND();
std::int32_t TICKSTOMINUTE();
// The idle sleeps of the dispatcher so far.
std::uint64_t IDLEWAKEUPS();

std::int32_t GETTICK();                       // 0 .. 29999
std::int32_t TICKSSINCE(std::int32_t start);  // wraps at 30000
// Ticks from reading start to reading now, across the wrap: TICKSSINCE's rule.
std::int32_t TICKSBETWEEN(std::int32_t start, std::int32_t now);
void WAITTENTHS(std::int16_t n);  // about n tenths of a second, yielding
void CALIBRATETICK();             // sets SECCNT
int GETSECOND();                  // seconds field of the time of day
// The running task's input time-out in ticks, as 20000-tick blocks and the rest.
void GETTIMEOUT(std::int32_t& blocks, std::int32_t& rest);

// For a long loop over memory (a pass over the message index): step() once
// per item yields after every `every` items, so that no other port waits
// longer than so many items take. A walk paced so must expect the items
// still ahead to change at each yield (none is removed while the server
// runs).
class PACER {
  public:
    explicit PACER(int every = 4096) : every_(every) {}
    void step() {
        if (++count_ >= every_) {
            count_ = 0;
            NEXTTASK();
        }
    }

  private:
    int every_;
    int count_ = 0;
};

// True while one of the five tasks runs (false in the dispatcher and before
// the tasks start). NEXTTASK outside a task returns at once.
bool INTASK();

// Abandons every task and frees its stack, so that a test can create a new
// set. Not used by the server, which keeps its tasks for life.
void DROPTASKS();

}  // namespace sola
