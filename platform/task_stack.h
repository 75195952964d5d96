// Stacks for the server's cooperative tasks: memory mapped with a guard
// area below each stack, and a SIGSEGV handler on an alternate signal stack
// that turns a fault in a guard area into the line "stack overflow in task
// N" and a non-zero exit, instead of silent corruption.
#pragma once

#include <cstddef>

namespace sola::platform {

struct StackArea {
    void* top = nullptr;   // the stack grows down from here
    std::size_t size = 0;  // usable bytes below top, the guard not counted
};

// A stack of at least `usable` bytes (rounded up to whole pages) for task
// `task`; ends the program when the memory cannot be had.
StackArea allocate_task_stack(std::size_t usable, int task);
void free_task_stack(StackArea area);

}  // namespace sola::platform
