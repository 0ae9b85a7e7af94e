#include "platform/JobSignaller.h"

#include "platform/ProcessDescriptor.h"
#include "platform/SystemError.h"
#include "platform/UniqueFd.h"

#include <algorithm>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace {

int sendThrough(int fd, int signal) {
#ifdef SYS_pidfd_send_signal
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, fd, signal, nullptr, 0));
#else
    (void)fd;
    (void)signal;
    errno = ENOSYS;
    return -1;
#endif
}

// Whether the id still names the process that was read: an id that has been given to another
// process since comes with another start.
bool stillThere(const ProcessStat& process) {
    ProcessStat now;
    return ReadProcessStat(process.pid, now) && now.startTime == process.startTime;
}

// Signals the process and no other. The descriptor holds the process that has the id at its
// opening, and the start read after that tells whether it is still the one described. Where no
// descriptor can be had (an old kernel, a sandbox's filter, no descriptors left), the start is
// read right before a plain kill: the id could pass to another process only in between, once
// this one has ended and the system has handed out every other id since.
std::error_code signalProcess(const ProcessStat& process, int signal) {
    const UniqueFd fd(OpenProcessDescriptor(process.pid));
    if (!fd && errno == ESRCH)
        return SystemError(ESRCH);
    if (!stillThere(process))
        return SystemError(ESRCH);
    if (fd) {
        if (sendThrough(fd.Get(), signal) == 0)
            return {};
        if (errno == ESRCH)
            return SystemError(ESRCH);
    }
    return ::kill(process.pid, signal) == 0 ? std::error_code() : LastSystemError();
}

class SystemSource final : public ProcessSource {
public:
    explicit SystemSource(pid_t top) : tree_(top) {}

    bool Look(std::vector<ProcessStat>& members) override { return tree_.Look(members); }
    bool Read(pid_t pid, ProcessStat& stat) override { return ReadProcessStat(pid, stat); }
    std::vector<pid_t> Children(pid_t pid) override { return ChildrenOf(pid); }
    ProgramIdentity Program(pid_t pid) override { return ProgramOf(pid); }
    std::error_code Send(const ProcessStat& process, int signal) override {
        return signalProcess(process, signal);
    }
    std::error_code SendGroup(pid_t group, int signal) override {
        return ::kill(-group, signal) == 0 ? std::error_code() : LastSystemError();
    }
    std::error_code SendChild(pid_t child, int signal) override {
        return ::kill(child, signal) == 0 ? std::error_code() : LastSystemError();
    }
    bool GroupRuns(pid_t group) override { return ::GroupRuns(group); }

private:
    JobTree tree_;
};

bool contains(const std::vector<pid_t>& pids, pid_t pid) {
    return std::find(pids.begin(), pids.end(), pid) != pids.end();
}

bool runs(const std::vector<ProcessStat>& members, pid_t pid) {
    return std::any_of(members.begin(), members.end(),
                       [&](const ProcessStat& member) { return member.pid == pid; });
}

} // namespace

std::unique_ptr<ProcessSource> SystemProcesses(pid_t top) {
    return std::make_unique<SystemSource>(top);
}

std::error_code JobSignaller::SignalNewcomers() noexcept {
    try {
        return signalNewcomers();
    } catch (...) {
        // No memory for the table: the job is looked at again at the next call.
        ran_ = true;
        return {};
    }
}

void JobSignaller::RootEnded() noexcept {
    root_ = -1;
}

std::error_code JobSignaller::signalGroup() {
    if (byGroup_) {
        ran_ = source_->GroupRuns(group_);
        return {};
    }
    byGroup_ = true;
    const std::error_code error = source_->SendGroup(group_, signal_);
    // The root is its supervisor's child, so its id names it until the supervisor reaps it.
    if (!error && interpreterSignal_ != 0 && root_ > 0)
        source_->SendChild(root_, interpreterSignal_);
    ran_ = source_->GroupRuns(group_);
    return error;
}

JobSignaller::Known* JobSignaller::find(const ProcessStat& member) {
    const auto at = std::find_if(known_.begin(), known_.end(), [&](const Known& known) {
        return known.pid == member.pid && known.startTime == member.startTime;
    });
    return at == known_.end() ? nullptr : &*at;
}

bool JobSignaller::passedOver(const ProcessStat& stat) {
    return IsForkCopy(stat) && HandlesSignal(stat, signal_) && source_->Children(stat.pid).empty();
}

JobSignaller::Fate JobSignaller::firstFate(const ProcessStat& member,
                                           const std::vector<ProcessStat>& members) const {
    if (!runs(members, member.parent))
        return Fate::Signalled;
    const auto parent = std::find_if(known_.begin(), known_.end(), [&](const Known& known) {
        return known.pid == member.parent && known.seen;
    });
    if (parent == known_.end())
        return Fate::Signalled;
    switch (parent->fate) {
    case Fate::Signalled:
        return contains(parent->childrenAtSignal, member.pid) ? Fate::Signalled : Fate::LeftAlone;
    case Fate::LeftAlone:
        return Fate::LeftAlone;
    case Fate::Pending:
        break;
    }
    return Fate::Signalled;
}

JobSignaller::Fate JobSignaller::signalMember(const ProcessStat& member, Known& record,
                                              std::error_code& error) {
    ProcessStat now;
    if (!source_->Read(member.pid, now) || now.startTime != member.startTime) {
        error = SystemError(ESRCH);
        return record.fate;
    }
    if (passedOver(now))
        return Fate::Pending;
    const bool interpreter = now.pid == root_ || (interpreter_ != ProgramIdentity{} &&
                                                  source_->Program(now.pid) == interpreter_);
    if ((error = source_->Send(now, signal_)))
        return record.fate;
    if (interpreter && interpreterSignal_ != 0)
        source_->Send(now, interpreterSignal_);
    record.childrenAtSignal = source_->Children(now.pid);
    return Fate::Signalled;
}

std::error_code JobSignaller::signalNewcomers() {
    std::vector<ProcessStat> members;
    if (byGroup_ || !source_->Look(members))
        return signalGroup();
    const bool firstCall = !called_;
    if (firstCall && root_ > 0)
        interpreter_ = source_->Program(root_);
    called_ = true;
    for (Known& known : known_)
        known.seen = false;
    std::error_code failure;
    bool due = false;
    bool signalled = false;
    for (const ProcessStat& member : members) {
        Known* record = find(member);
        if (record == nullptr) {
            Known fresh;
            fresh.pid = member.pid;
            fresh.startTime = member.startTime;
            const bool due = firstCall || firstFate(member, members) == Fate::Signalled;
            fresh.fate = due ? Fate::Pending : Fate::LeftAlone;
            known_.push_back(std::move(fresh));
            record = &known_.back();
        }
        record->seen = true;
        if (record->fate == Fate::Signalled)
            continue;
        if (record->fate == Fate::LeftAlone && runs(members, member.parent))
            continue;
        due = true;
        std::error_code error;
        record->fate = signalMember(member, *record, error);
        if (record->fate == Fate::Signalled)
            signalled = true;
        else if (error && error != std::errc::no_such_process)
            failure = error;
    }
    // A process that has gone can leave its id to another, which is a newcomer then.
    std::erase_if(known_, [&](const Known& known) {
        ProcessStat now;
        return !known.seen && (!source_->Read(known.pid, now) || now.startTime != known.startTime);
    });
    ran_ = !members.empty();
    return signalled || !due ? std::error_code() : failure;
}

void JobSignaller::KillAll() noexcept {
    try {
        std::vector<ProcessStat> members;
        if (byGroup_ || !source_->Look(members)) {
            source_->SendGroup(group_, SIGKILL);
            ran_ = source_->GroupRuns(group_);
            return;
        }
        for (const ProcessStat& member : members)
            source_->Send(member, SIGKILL);
        ran_ = !members.empty();
    } catch (...) {
        ran_ = true;
    }
}
