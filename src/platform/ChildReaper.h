#pragma once

#include "platform/JobSignaller.h"
#include "platform/UniqueFd.h"

#include <chrono>
#include <functional>
#include <sys/types.h>
#include <vector>

// Reaps the children that their owners gave up, and the processes that the program adopted,
// whenever each one ends; serves the jobs that were stopped through their grace. One thread
// serves them all and waits for no child in particular, so a child that never ends (one that
// ignores the stop, for instance) holds nothing but its entry. When no thread can be made (a
// process limit), the children stay listed and are served by a later hand-over or by the wait at
// the program's end; nothing fails or raises.

// Makes the program the reaper of its descendants (PR_SET_CHILD_SUBREAPER): a process whose
// parent ends comes to the program rather than to the system's first process, so that a job is
// followed into whatever session or group its processes move, and each adopted process is
// reaped when it ends. A child that the program starts in another group or session must be
// claimed (SpawnClaim), since such children that no one claims are reaped here; one that stays
// in the program's own group (a library's fork) is left to whoever forked it. False where the
// system refuses it.
bool BecomeSubreaper() noexcept;

// A start's claim on its child: from its making to Claim (or its end), the program's unclaimed
// children are not reaped, so a child that ends at once keeps its status for its owner.
class SpawnClaim {
public:
    SpawnClaim() noexcept;
    ~SpawnClaim();
    SpawnClaim(const SpawnClaim&) = delete;
    SpawnClaim& operator=(const SpawnClaim&) = delete;

    void Claim(pid_t pid) noexcept;
};

// The owner has reaped its child itself.
void Unclaim(pid_t pid) noexcept;

// The program's children that no owner claims: the processes that it adopted.
std::vector<pid_t> AdoptedChildren();

// Gives up a claimed child: it is reaped whenever it ends.
void ReapWhenEnded(pid_t pid) noexcept;

// The same for the root of a stopped job, whose signaller has reached the job once (root is -1
// when the owner has reaped it already). Until the grace has passed, the signaller reaches every
// process that comes into the job or starts another program; whatever of the job runs at the end
// of the grace gets SIGKILL. heldOutput, the read end of the job's output pipe, stays open until
// the job has ended, and what comes through it is read and dropped: a tool that finishes its
// work on a stop still writes its last lines, which must neither fail, nor block, nor end it.
void ReapStoppedJob(pid_t root, JobSignaller signaller, std::chrono::milliseconds grace,
                    UniqueFd heldOutput) noexcept;

// Blocks until every job handed over by ReapStoppedJob has ended, or has been killed at the end
// of its grace and its processes are gone (or a moment has passed since the kill). Once killNow
// answers true, what remains of every stopped job is killed at once.
void AwaitStoppedJobs(const std::function<bool()>& killNow) noexcept;
