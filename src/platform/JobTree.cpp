#include "platform/JobTree.h"

#include "platform/ChildReaper.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// How often the environment of a process that shows none is read before it counts as none.
constexpr int EnvironmentAttempts = 20;

} // namespace

JobTree::JobTree(pid_t root, std::string mark) : root_(root), mark_(std::move(mark)) {
    ProcessStat stat;
    if (root > 0 && ReadProcessStat(root, stat)) {
        rootStart_ = stat.startTime;
        rootKnown_ = true;
    }
}

bool JobTree::isRoot(const ProcessStat& stat) const {
    return rootKnown_ && stat.pid == root_ && stat.startTime == rootStart_;
}

// A process that is starting a program shows no environment for a moment; it is read again a
// few times, and taken for none of this job's only when it still shows none (one that has
// cleared its environment).
bool JobTree::adoptedFromThisJob(const ProcessStat& stat) {
    const auto id = std::make_pair(stat.pid, stat.startTime);
    if (std::find(seen_.begin(), seen_.end(), id) != seen_.end())
        return true;
    if (mark_.empty() || std::find(foreign_.begin(), foreign_.end(), id) != foreign_.end())
        return false;
    for (int attempt = 0; attempt < EnvironmentAttempts; ++attempt) {
        if (const std::optional<bool> holds = EnvironmentHolds(stat.pid, mark_)) {
            if (!*holds)
                foreign_.push_back(id);
            return *holds;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    foreign_.push_back(id);
    return false;
}

namespace {

bool known(const std::vector<ProcessStat>& found, pid_t pid) {
    return std::any_of(found.begin(), found.end(),
                       [&](const ProcessStat& process) { return process.pid == pid; });
}

// Adds the descendants of found[from] and of those after it, breadth first, so that each process
// comes after its parent. An id met twice (a child that its parent's end handed on between two
// reads) is taken once.
void walk(std::vector<ProcessStat>& found, size_t from) {
    ProcessStat stat;
    for (size_t next = from; next < found.size(); ++next)
        for (const pid_t child : ChildrenOf(found[next].pid))
            if (!known(found, child) && ReadProcessStat(child, stat))
                found.push_back(stat);
}

} // namespace

bool JobTree::Look(std::vector<ProcessStat>& members) {
    members.clear();
    if (!ChildrenListed())
        return false;
    std::vector<ProcessStat> found;
    ProcessStat stat;
    if (root_ > 0 && ReadProcessStat(root_, stat) && isRoot(stat))
        found.push_back(stat);
    // A process whose parent ends moves to the program's own children, and never back, so the
    // program's children are read after the tree that they may have left: read again after each
    // walk that found some, until one finds none, so that a process that moved during a walk is
    // found on one side or the other.
    size_t walked = 0;
    for (bool more = true; more;) {
        walk(found, walked);
        walked = found.size();
        more = false;
        for (const pid_t child : AdoptedChildren()) {
            if (child == root_ || known(found, child) || !ReadProcessStat(child, stat) ||
                !ProcessRuns(stat) || !adoptedFromThisJob(stat))
                continue;
            found.push_back(stat);
            more = true;
        }
    }
    // The program's other adopted processes, once read, are not read again while they run.
    std::erase_if(foreign_, [](const std::pair<pid_t, unsigned long long>& id) {
        ProcessStat now;
        return !ReadProcessStat(id.first, now) || now.startTime != id.second;
    });
    seen_.clear();
    for (const ProcessStat& process : found) {
        if (!ProcessRuns(process))
            continue;
        members.push_back(process);
        seen_.emplace_back(process.pid, process.startTime);
    }
    return true;
}
