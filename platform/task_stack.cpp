// Guarded task stacks. The guard is several pages, not one, so that a frame
// larger than a page that skips over the first guard page still lands in
// the guard. The handler knows only the guard areas; any other fault goes on
// to the handler that was there before (the default, or a sanitizer's).
#include "platform/task_stack.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/fatal.h"

namespace sola::platform {

namespace {

constexpr std::size_t kGuardPages = 16;
constexpr int kMaxStacks = 16;
constexpr std::size_t kAltStackSize = 256 * 1024;

struct Guard {
    std::uintptr_t lo = 0, hi = 0;
    int task = -1;
};
Guard guards[kMaxStacks];
struct sigaction previous_segv {
}, previous_bus{};
bool handler_installed = false;

std::size_t page_size() {
    return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

void on_fault(int sig, siginfo_t* info, void* uctx) {
    const auto addr = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (const Guard& g : guards) {
        if (g.task >= 0 && addr >= g.lo && addr < g.hi) {
            char line[] = "stack overflow in task ?";
            line[sizeof line - 2] = static_cast<char>('0' + (g.task % 10));
            emergency_exit(line, 1);
        }
    }
    // Not ours: give the fault to the previous handler.
    const struct sigaction& prev = sig == SIGBUS ? previous_bus : previous_segv;
    if ((prev.sa_flags & SA_SIGINFO) && prev.sa_sigaction) {
        prev.sa_sigaction(sig, info, uctx);
        return;
    }
    sigaction(sig, &prev, nullptr);  // the fault repeats under the old action
}

void install_handler() {
    if (handler_installed) return;
    void* alt =
        ::mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (alt == MAP_FAILED) fatal_file_error("mapping the signal stack", "(memory)", errno);
    stack_t ss{};
    ss.ss_sp = alt;
    ss.ss_size = kAltStackSize;
    sigaltstack(&ss, nullptr);
    struct sigaction sa {};
    sa.sa_sigaction = on_fault;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGSEGV, &sa, &previous_segv);
    sigaction(SIGBUS, &sa, &previous_bus);
    handler_installed = true;
}

}  // namespace

StackArea allocate_task_stack(std::size_t usable, int task) {
    install_handler();
    const std::size_t page = page_size();
    usable = (usable + page - 1) / page * page;
    const std::size_t guard = kGuardPages * page;
    void* base = ::mmap(nullptr, usable + guard, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) fatal_file_error("mapping the stack of a task", "(memory)", errno);
    if (::mprotect(base, guard, PROT_NONE) != 0)
        fatal_file_error("protecting the guard of a task stack", "(memory)", errno);
    const auto lo = reinterpret_cast<std::uintptr_t>(base);
    for (Guard& g : guards) {
        if (g.task < 0) {
            g.lo = lo;
            g.hi = lo + guard;
            g.task = task;
            break;
        }
    }
    return StackArea{static_cast<char*>(base) + guard + usable, usable};
}

void free_task_stack(StackArea area) {
    const std::size_t guard = kGuardPages * page_size();
    char* base = static_cast<char*>(area.top) - area.size - guard;
    const auto lo = reinterpret_cast<std::uintptr_t>(base);
    for (Guard& g : guards)
        if (g.task >= 0 && g.lo == lo) g.task = -1;
    ::munmap(base, area.size + guard);
}

}  // namespace sola::platform
