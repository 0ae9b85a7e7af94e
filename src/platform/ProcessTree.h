#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Single processes as /proc shows them: what identifies one, its state, and its children. Every
// call reads the files of the processes it names and of no other, so its cost does not depend on
// how many processes the system runs.

// One process as /proc/<pid>/stat shows it.
struct ProcessStat {
    pid_t pid = 0;
    pid_t parent = 0;
    pid_t group = 0;
    char state = 0;
    // The kernel's flags of the process (PF_* in the kernel's sched.h).
    unsigned long flags = 0;
    // Clock ticks from the boot to the process's start: with the pid, it names the process even
    // after its id has been given to another one.
    unsigned long long startTime = 0;
    // Where the program's arguments lie: every start of a program lays out a new address space,
    // so this changes when the process starts another program, also the same one again (0 where
    // the system does not show it).
    unsigned long long argStart = 0;
    // The signals that the process ignores and those that it catches, one bit each (signal n at
    // bit n - 1), as the kernel shows them in the same read as the rest.
    unsigned long long ignored = 0;
    unsigned long long caught = 0;
};

// False, with stat unchanged, when the process does not exist.
bool ReadProcessStat(pid_t pid, ProcessStat& stat);

// Whether the process still runs something. One that shows as ended (Z) runs on while a thread
// other than its first one runs: the first thread of a process may end before the others.
bool ProcessRuns(const ProcessStat& stat);

// Whether the process is still the copy of its parent that a fork made, and has started no
// program of its own since.
bool IsForkCopy(const ProcessStat& stat);

// Whether the process catches or ignores the signal, rather than leaving it at its default.
bool HandlesSignal(const ProcessStat& stat, int signal);

// The children of the process, those of each of its threads; empty when it has none, has gone,
// or the system does not list children.
std::vector<pid_t> ChildrenOf(pid_t pid);

// Whether a process of the group exists (one that has ended but is unreaped counts), where no
// process table tells: a group's id cannot pass to another group while it has a member.
bool GroupRuns(pid_t group);

// Whether the system lists the children of a process (/proc/<pid>/task/<tid>/children, a
// kernel option that most systems have on).
bool ChildrenListed();

// The file of the program the process runs, by device and inode, so that a program file that
// has been removed or replaced since its start still names the same program; {0, 0} when it
// cannot be read.
struct ProgramIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const ProgramIdentity&) const = default;
};
ProgramIdentity ProgramOf(pid_t pid);
