// The scheduler on Boost.Context fibers. Six contexts sit in six slots:
// tasks 0 to 4 and, in slot 5, the dispatcher. Every switch goes to the next
// slot in the fixed order, so the context that resumes a task is always the
// one before it: that is where the task files the continuation it receives.
//
// The idle sleep: a turn that called WAITING before its NEXTTASK, and took
// no input (DIDWORK), only waited. After two such cycles in a row
// SWITCHTASK sleeps in poll() until input comes or the nearest time is due:
// a turn's own WAITING time, a task's WAKEAFTER time, or a back end's
// wake-up (platform/io_wait.h). Two cycles, because a task acts on a flag
// or a clock only at the checks of its own loop, and an idle port's loop
// yields twice (in READLINE and at its end): its first turn may resume past
// them. For the same reason the end of a sleep, or a due time come without
// one, counts as news: every task gets two turns to act on it (a key's
// request for another task, a minute a port tests) before the next sleep.
// There is no cap on the sleep: nothing is due unless somebody says so.
#include "server/core/scheduler.h"

#include <boost/context/fiber.hpp>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

#include "common/soladef.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/io_wait.h"
#include "platform/task_stack.h"
#include "server/core/status_screen.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace sola {

namespace ctx = boost::context;

namespace {

constexpr int kTasks = 5;
constexpr int kMain = 5;
// Far above the DOS stacks: the host's libraries and the sanitizers want room.
constexpr std::size_t kTaskStack = 1024 * 1024;
constexpr std::int32_t kTickWrap = 30000;
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
// A tick is a millisecond of the steady clock (GETTICK), whatever SECCNT
// says (tests set a small SECCNT to make the protocol's waits short): due
// times in ticks are milliseconds of the idle sleep.
// Past the whole second, so that the clock read on waking shows the new one.
constexpr std::int32_t kPastBoundaryMs = 2;

// Never destroyed: at the end of the program the tasks are abandoned where
// they stand, not unwound.
std::array<ctx::fiber, kTasks + 1>& slots = *new std::array<ctx::fiber, kTasks + 1>;
bool created[kTasks] = {};
int running = kMain;  // the slot now running
std::uint64_t idle_wakeups = 0;

bool turn_waited = false;           // the present turn called WAITING
bool cycle_busy = true;             // some turn of the last cycle did work
int quiet_cycles = 0;               // cycles in a row in which every turn only waited
std::int64_t nearest_due = kNever;  // steady ms: the earliest WAITING time of the cycle
std::int64_t wake_after[kTasks] = {kNever, kNever, kNever, kNever, kNever};  // steady ms

int before(int slot) {
    return slot == 0 ? kMain : slot - 1;
}

// AddressSanitizer must be told of every stack switch, or it takes a task's
// stack for a wild one. The dispatcher's bounds are learned on the first
// switch away from it.
struct StackBounds {
    const void* bottom = nullptr;
    std::size_t size = 0;
};
[[maybe_unused]] StackBounds bounds[kTasks + 1];

void switching_to([[maybe_unused]] void** fake, [[maybe_unused]] int slot) {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_start_switch_fiber(fake, bounds[slot].bottom, bounds[slot].size);
#endif
}

void switched_from([[maybe_unused]] void* fake, [[maybe_unused]] int slot) {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_finish_switch_fiber(fake, &bounds[slot].bottom, &bounds[slot].size);
#endif
}

// Boost's stack allocator interface over the guarded stacks of platform/.
struct GuardedStack {
    int task;
    ctx::stack_context allocate() {
        const platform::StackArea a = platform::allocate_task_stack(kTaskStack, task);
        bounds[task] = {static_cast<char*>(a.top) - a.size, a.size};
#if defined(__SANITIZE_ADDRESS__)
        // What an abandoned task holds is still reachable, not leaked.
        __lsan_register_root_region(bounds[task].bottom, a.size);
#endif
        ctx::stack_context sc;
        sc.sp = a.top;
        sc.size = a.size;
        return sc;
    }
    void deallocate(ctx::stack_context& sc) noexcept {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_unregister_root_region(static_cast<char*>(sc.sp) - sc.size, sc.size);
#endif
        platform::free_task_stack(platform::StackArea{sc.sp, sc.size});
    }
};

// A task's WAKEAFTER time is spent once it has had a turn after it.
void begin_turn() {
    turn_waited = false;
    std::int64_t& t = wake_after[running];
    if (t != kNever && t <= platform::steady_ms()) t = kNever;
}

// How long the idle dispatcher may sleep: -1 for as long as no input comes.
int idle_sleep_ms() {
    std::int64_t due = nearest_due;
    for (const std::int64_t t : wake_after) due = std::min(due, t);
    if (due == kNever) return -1;
    const std::int64_t ms = due - platform::steady_ms();
    return static_cast<int>(std::clamp<std::int64_t>(ms, 0, std::numeric_limits<int>::max()));
}

}  // namespace

void CREATETASK(PROCESS entry, int n) {
    if (n < 0 || n >= kTasks) platform::fatal("sola: task number out of range");
    slots[n] = ctx::fiber(std::allocator_arg, GuardedStack{n}, [entry, n](ctx::fiber&& from) {
        switched_from(nullptr, before(n));
        slots[before(n)] = std::move(from);
        running = n;
        begin_turn();
        try {
            entry();
        } catch (const ctx::detail::forced_unwind&) {
            // DROPTASKS is unwinding this task; the dispatcher gets control back.
            switching_to(nullptr, kMain);
            throw;
        }
        // An entry procedure is an endless loop; returning is a fault.
        platform::fatal("sola: task " + std::to_string(n) + " ended");
        return std::move(slots[kMain]);
    });
    created[n] = true;
}

void SWITCHTASK() {
    for (bool c : created)
        if (!c) platform::fatal("sola: a task was not created before the dispatcher ran");
    quiet_cycles = cycle_busy ? 0 : quiet_cycles + 1;
    if (quiet_cycles >= 2) {
        const int ms = idle_sleep_ms();
        if (ms != 0) {
            platform::sleep_until_input(ms);
            ++idle_wakeups;
        }
        quiet_cycles = 0;
    }
    cycle_busy = false;
    nearest_due = kNever;
    CN = 0;
    void* fake = nullptr;
    switching_to(&fake, 0);
    slots[before(kMain)] = std::move(slots[0]).resume();
    switched_from(fake, before(kMain));
    running = kMain;
    CN = 0;
}

void NEXTTASK() {
    if (running == kMain) return;
    const bool waited = turn_waited;  // this task's turn, for its arrow when it resumes
    if (!waited) cycle_busy = true;
    const int me = running;
    const int next = me + 1;  // 5 is the dispatcher
    CN = static_cast<std::uint8_t>(next == kMain ? 0 : next);
    void* fake = nullptr;
    switching_to(&fake, next);
    ctx::fiber from;
    try {
        from = std::move(slots[next]).resume();
    } catch (const ctx::detail::forced_unwind&) {
        switched_from(fake, kMain);
        throw;
    }
    switched_from(fake, before(me));
    slots[before(me)] = std::move(from);
    running = me;
    CN = static_cast<std::uint8_t>(me);
    begin_turn();
    DISPSCREEN(!waited);
    if (STATUSCLOCKSHOWN()) WAKEAFTER(TICKSTOSECOND());
}

void WAITING() {
    turn_waited = true;
}

void WAITING(std::int32_t due_ticks) {
    turn_waited = true;
    nearest_due =
        std::min(nearest_due, platform::steady_ms() + std::max<std::int32_t>(due_ticks, 0));
}

void DIDWORK() {
    if (running != kMain) cycle_busy = true;
}

void WAKEAFTER(std::int32_t ticks) {
    if (running == kMain) return;
    const std::int64_t at = platform::steady_ms() + std::max<std::int32_t>(ticks, 0);
    wake_after[running] = std::min(wake_after[running], at);
}

std::int32_t TICKSTOSECOND() {
    return 1000 - platform::ms_into_minute() % 1000 + kPastBoundaryMs;
}

std::int32_t TICKSTOMINUTE() {
    return 60000 - platform::ms_into_minute() + kPastBoundaryMs;
}

std::uint64_t IDLEWAKEUPS() {
    return idle_wakeups;
}

bool INTASK() {
    return running != kMain;
}

void DROPTASKS() {
    if (running != kMain) platform::fatal("sola: DROPTASKS called inside a task");
    for (int t = 0; t < kTasks; ++t) {
        if (!slots[t]) continue;
        void* fake = nullptr;
        switching_to(&fake, t);
        slots[t] = ctx::fiber{};  // unwinds the task's stack
        switched_from(fake, t);
    }
    slots[kMain] = ctx::fiber{};
    for (bool& c : created) c = false;
    cycle_busy = true;
    quiet_cycles = 0;
    nearest_due = kNever;
    for (std::int64_t& t : wake_after) t = kNever;
}

std::int32_t GETTICK() {
    return static_cast<std::int32_t>(platform::steady_ms() % kTickWrap);
}

std::int32_t TICKSBETWEEN(std::int32_t start, std::int32_t now) {
    std::int32_t d = now - start;
    if (d < 0) d += kTickWrap;
    return d;
}

std::int32_t TICKSSINCE(std::int32_t start) {
    return TICKSBETWEEN(start, GETTICK());
}

void WAITTENTHS(std::int16_t n) {
    const std::int32_t limit = static_cast<std::int32_t>(n) * SECCNT / 10;
    const std::int32_t start = GETTICK();
    for (std::int32_t gone = TICKSSINCE(start); gone < limit; gone = TICKSSINCE(start)) {
        if (INTASK()) {
            WAITING(limit - gone);
            NEXTTASK();
        } else {
            platform::sleep_until_input(static_cast<int>((limit - gone) * 1000 / SECCNT));
        }
    }
}

// The tick is the steady clock's millisecond, so its rate is known: there is
// nothing to measure.
void CALIBRATETICK() {
    SECCNT = 1000;
}

int GETSECOND() {
    return platform::local_time().second;
}

void GETTIMEOUT(std::int32_t& blocks, std::int32_t& rest) {
    const std::int64_t minute = static_cast<std::int64_t>(SECCNT) * 60;
    std::int64_t limit = static_cast<std::int64_t>(TIMEOUTMIN) * minute;
    const bool sysop_call =
        !CONCALL[CN].empty() && SYSOP.view().find(CONCALL[CN].view()) != std::string_view::npos;
    if (FWDRECV[CN] || CN == 0 || sysop_call) limit *= 2;
    if (limit < 0 || limit < minute) limit += 65536;
    // 32767 minutes doubled still fits: 20000-tick blocks count up to 196602.
    blocks = static_cast<std::int32_t>(limit / 20000);
    rest = static_cast<std::int32_t>(limit % 20000);
}

}  // namespace sola
