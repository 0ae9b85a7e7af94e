#include "platform/JobTree.h"

#include <algorithm>

namespace {

bool known(const std::vector<ProcessStat>& found, pid_t pid) {
    return std::any_of(found.begin(), found.end(),
                       [&](const ProcessStat& process) { return process.pid == pid; });
}

} // namespace

// Breadth first, so that each process comes after its parent. A process whose parent ends
// moves to the top, and never back, so the top's children are read again after a walk that
// found some: one that moved during the walk is found on one side or the other. An id met twice
// is taken once.
bool JobTree::Look(std::vector<ProcessStat>& members) const {
    members.clear();
    if (!ChildrenListed())
        return false;
    std::vector<ProcessStat> found;
    ProcessStat stat;
    size_t walked = 0;
    for (bool more = true; more;) {
        more = false;
        for (const pid_t child : ChildrenOf(top_))
            if (!known(found, child) && ReadProcessStat(child, stat)) {
                found.push_back(stat);
                more = true;
            }
        for (; walked < found.size(); ++walked)
            for (const pid_t child : ChildrenOf(found[walked].pid))
                if (!known(found, child) && ReadProcessStat(child, stat))
                    found.push_back(stat);
    }
    for (const ProcessStat& process : found)
        if (ProcessRuns(process))
            members.push_back(process);
    return true;
}
