#pragma once

#include <chrono>
#include <sys/types.h>

// Reaps the children that their owners gave up, whenever each one ends. One thread serves them
// all and waits for no child in particular, so a child that never ends (one that ignores the
// stop, for instance) holds nothing but its entry. When no thread can be made (a process limit),
// the children stay listed and are reaped by a later hand-over; nothing fails or raises.
//
// A non-zero groupSignal goes to the child's process group once the child has ended and before
// it is reaped, while its id still names the group.
//
// A non-zero killGroupAfter gives the child's group that long to end: a child that has ended
// stays unreaped while its group has members that run, so that its id cannot name another group
// yet, and whatever runs in the group at the end of that time gets SIGKILL. heldOutput, the read
// end of the group's output pipe (or -1), stays open until then, unread: a tool that finishes
// its work on a stop still writes its last lines, which must neither fail nor end it.
void ReapWhenEnded(pid_t pid, int groupSignal, std::chrono::milliseconds killGroupAfter = {},
                   int heldOutput = -1) noexcept;
