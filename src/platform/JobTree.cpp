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
bool JobTree::adoptedFromThisJob(const ProcessStat& stat) const {
    const bool seen = std::find(seen_.begin(), seen_.end(),
                                std::make_pair(stat.pid, stat.startTime)) != seen_.end();
    if (seen || mark_.empty())
        return seen;
    for (int attempt = 0; attempt < EnvironmentAttempts; ++attempt) {
        if (const std::optional<bool> holds = EnvironmentHolds(stat.pid, mark_))
            return *holds;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

bool JobTree::Look(std::vector<ProcessStat>& members) {
    members.clear();
    if (!ChildrenListed())
        return false;
    std::vector<ProcessStat> found;
    ProcessStat stat;
    if (root_ > 0 && ReadProcessStat(root_, stat) && isRoot(stat))
        found.push_back(stat);
    for (const pid_t child : AdoptedChildren())
        if (child != root_ && ReadProcessStat(child, stat) && ProcessRuns(stat) &&
            adoptedFromThisJob(stat))
            found.push_back(stat);
    // Breadth first from the roots, so that each process comes after its parent. An id met twice
    // (a child that its parent's end handed to the program between two reads) is taken once.
    for (size_t next = 0; next < found.size(); ++next) {
        for (const pid_t child : ChildrenOf(found[next].pid)) {
            const bool known = std::any_of(found.begin(), found.end(),
                                           [&](const ProcessStat& f) { return f.pid == child; });
            if (!known && ReadProcessStat(child, stat))
                found.push_back(stat);
        }
    }
    seen_.clear();
    for (const ProcessStat& process : found) {
        if (!ProcessRuns(process))
            continue;
        members.push_back(process);
        seen_.emplace_back(process.pid, process.startTime);
    }
    return true;
}
