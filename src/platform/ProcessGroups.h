#pragma once

#include <chrono>
#include <sys/types.h>
#include <vector>

// The process groups that this process's own children lead: every job's interpreter is started
// as the leader of a group of its own, and the tool it runs is a member of that group.
std::vector<pid_t> ChildProcessGroups();

// True while any process of the system that has not ended is a member of one of the groups. The
// groups' leaders may have ended already: their tools stay members after them.
bool AnyGroupAlive(const std::vector<pid_t>& groups);

// Sends signal to every group.
void SignalGroups(const std::vector<pid_t>& groups, int signal);

// Waits until no process is left in the groups, at most timeout; true when none is left.
bool WaitForGroupsToEnd(const std::vector<pid_t>& groups, std::chrono::milliseconds timeout);
