#pragma once

#include "platform/ProcessTree.h"

#include <sys/types.h>
#include <vector>

// The processes of one job: every process descended from the job's supervisor, which is the
// reaper of whatever the job leaves behind (a process whose parent ends comes to it), so that a
// process that starts a session or group of its own, empties its environment or cannot be read
// by the user stays in the job by the kernel's own rule. A look reads the files of the job's
// processes and of no other.
class JobTree {
public:
    explicit JobTree(pid_t top) : top_(top) {}

    // The processes below the top that run now, each after its parent. False where the system
    // does not list a process's children, and the tree cannot be followed.
    bool Look(std::vector<ProcessStat>& members) const;

    pid_t Top() const { return top_; }

private:
    pid_t top_;
};
