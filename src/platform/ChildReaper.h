#pragma once

#include "platform/GroupSignaller.h"

#include <chrono>
#include <sys/types.h>

// Reaps the children that their owners gave up, whenever each one ends. One thread serves them
// all and waits for no child in particular, so a child that never ends (one that ignores the
// stop, for instance) holds nothing but its entry. When no thread can be made (a process limit),
// the children stay listed and are reaped by a later hand-over; nothing fails or raises.
void ReapWhenEnded(pid_t pid) noexcept;

// The same for a child whose group is being stopped, and whose signaller has reached the group
// once. Until the grace has passed, the signaller reaches every process that joins the group or
// starts another program; the child stays unreaped while its group has members that run, so that
// its id cannot name another group yet; and whatever runs in the group at the end of the grace
// gets SIGKILL. heldOutput, the read end of the group's output pipe (or -1), stays open until
// the group has ended, and what comes through it is read and dropped: a tool that finishes its
// work on a stop still writes its last lines, which must neither fail, nor block, nor end it.
void ReapStoppedGroup(pid_t pid, GroupSignaller signaller, std::chrono::milliseconds grace,
                      int heldOutput) noexcept;

// Blocks until every group handed over by ReapStoppedGroup has ended, or has been killed at the
// end of its grace and its processes are gone (or a moment has passed since the kill).
void AwaitStoppedGroups() noexcept;
