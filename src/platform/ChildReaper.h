#pragma once

#include <sys/types.h>

// Reaps the children that their owners gave up, whenever each one ends. One thread serves them
// all and waits for no child in particular, so a child that never ends (one that ignores the
// stop, for instance) holds nothing but its entry. When no thread can be made (a process limit),
// the children stay listed and are reaped by a later hand-over; nothing fails or raises.
//
// A non-zero groupSignal goes to the child's process group once the child has ended and before
// it is reaped, while its id still names the group.
void ReapWhenEnded(pid_t pid, int groupSignal) noexcept;
