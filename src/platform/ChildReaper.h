#pragma once

#include "platform/UniqueFd.h"

#include <chrono>
#include <functional>
#include <sys/types.h>

// Reaps the children that their owners gave up whenever each one ends, and follows the jobs that
// were stopped through their grace. One thread serves them all and waits for no child in
// particular, so a child that never ends holds nothing but its entry. When no thread can be made
// (a process limit), the children stay listed and are served by a later hand-over or by the wait
// at the program's end; nothing fails or raises. Only the program's own children are reaped
// here: the program adopts no one's processes, so a library's child keeps its status for the
// library.

// Gives up a child: it is reaped whenever it ends. A job's supervisor comes with the program's
// end of its socket pair, which stays open until the supervisor has ended, so that the job runs
// on rather than being stopped as a job whose program has gone.
void ReapWhenEnded(pid_t pid, UniqueFd control = UniqueFd()) noexcept;

// The same for the supervisor of a job that has been told to stop with the grace: the end of the
// program waits for it (AwaitStoppedJobs).
void ReapStoppedJob(pid_t supervisor, UniqueFd control, std::chrono::milliseconds grace) noexcept;

// Blocks until every job handed over by ReapStoppedJob has ended, or its grace and a moment after
// it have passed (a process in an uninterruptible wait may never end). Once killNow answers
// true, the supervisors are told to kill what remains of their jobs at once.
void AwaitStoppedJobs(const std::function<bool()>& killNow) noexcept;
