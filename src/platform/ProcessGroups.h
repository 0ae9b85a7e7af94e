#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// The processes of the system as /proc shows them, and the process groups they form.

// One process as /proc/<pid>/stat shows it.
struct ProcessEntry {
    pid_t pid = 0;
    pid_t parent = 0;
    pid_t group = 0;
    char state = 0;
    // Clock ticks from the boot to the process's start: with the pid, it names the process even
    // after its id has been given to another one.
    unsigned long long startTime = 0;
    // Where the program's arguments lie: every start of a program lays out a new address space,
    // so this changes when the process starts another program, also the same one again (0 where
    // the system does not show it).
    unsigned long long argStart = 0;
};

// Whether the entry is a process that has ended and waits to be reaped: it runs nothing.
inline bool Ended(const ProcessEntry& entry) {
    return entry.state == 'Z' || entry.state == 'X';
}

// False, with entry unchanged, when the process does not exist.
bool ReadProcessEntry(pid_t pid, ProcessEntry& entry);

// Calls visit for every process of the system; false when /proc cannot be read.
bool ForEachProcess(const std::function<void(const ProcessEntry&)>& visit);

// The program the process runs (the target of /proc/<pid>/exe); empty when it cannot be read.
std::string ProcessProgram(pid_t pid);

// The process groups that this process's own children lead: every job's interpreter is started
// as the leader of a group of its own, and the tool it runs is a member of that group.
std::vector<pid_t> ChildProcessGroups();

// True while any process of the system that has not ended is a member of one of the groups. The
// groups' leaders may have ended already: their tools stay members after them.
bool AnyGroupAlive(const std::vector<pid_t>& groups);
