#pragma once

#include "platform/ProcessTree.h"

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// The processes of one job: its interpreter and every process descended from it, also one that
// has started a session or group of its own, and one whose parent has ended and that the program
// has adopted (ChildReaper.h). An adopted process is the job's when the job's environment mark
// is among its variables, or when the job's last look found it. Each look reads the files of the
// job's processes and of the program's own children, never every process of the system.
class JobTree {
public:
    // mark is the "NAME=value" entry that the job's processes inherit; the root must not have
    // been reaped yet, so that its start can be read.
    JobTree(pid_t root, std::string mark);

    // The processes of the job that run now, each after its parent. False where the system does
    // not list a process's children, and the tree cannot be followed.
    bool Look(std::vector<ProcessStat>& members);

    pid_t Root() const { return root_; }

private:
    bool isRoot(const ProcessStat& stat) const;
    bool adoptedFromThisJob(const ProcessStat& stat);

    pid_t root_;
    unsigned long long rootStart_ = 0;
    bool rootKnown_ = false;
    std::string mark_;
    // Pid and start of every process that the last look found.
    std::vector<std::pair<pid_t, unsigned long long>> seen_;
    // Pid and start of the adopted processes that are not this job's.
    std::vector<std::pair<pid_t, unsigned long long>> foreign_;
};
