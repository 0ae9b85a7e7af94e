#include "platform/GroupSignaller.h"

#include "platform/ProcessGroups.h"
#include "platform/SystemError.h"

#include <algorithm>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Signals the process that the entry describes and no other, even when its id has been given
// to another process meanwhile: the descriptor holds the process that has the id now, and
// the entry read after it was opened tells whether that is still the one described.
std::error_code signalProcess(const ProcessEntry& process, pid_t group, int signal) {
#if defined(SYS_pidfd_open) && defined(SYS_pidfd_send_signal)
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, process.pid, 0));
    if (fd >= 0) {
        ProcessEntry now;
        std::error_code error = SystemError(ESRCH);
        if (ReadProcessEntry(process.pid, now) && now.startTime == process.startTime &&
            now.group == group)
            error = ::syscall(SYS_pidfd_send_signal, fd, signal, nullptr, 0) == 0
                        ? std::error_code()
                        : LastSystemError();
        ::close(fd);
        return error;
    }
    if (errno != ENOSYS)
        return LastSystemError();
#else
    (void)group;
#endif
    return ::kill(process.pid, signal) == 0 ? std::error_code() : LastSystemError();
}

// Whether the process's parent is one of the members, which run.
bool parentRuns(const ProcessEntry& process, const std::vector<ProcessEntry>& members) {
    return std::any_of(members.begin(), members.end(),
                       [&](const ProcessEntry& member) { return member.pid == process.parent; });
}

// Each process after its parent, as a signal to the whole group reaches them together: an
// interpreter that traps the signal must have it before it sees its command end on it.
std::vector<ProcessEntry> parentsFirst(const std::vector<ProcessEntry>& members) {
    std::vector<ProcessEntry> ordered;
    for (const ProcessEntry& member : members)
        if (!parentRuns(member, members))
            ordered.push_back(member);
    for (size_t next = 0; next < ordered.size(); ++next)
        for (const ProcessEntry& member : members)
            if (member.parent == ordered[next].pid)
                ordered.push_back(member);
    return ordered;
}

} // namespace

std::error_code GroupSignaller::SignalNewcomers() noexcept {
    try {
        return signalNewcomers();
    } catch (...) {
        // No memory for the table: the group is looked at again at the next call.
        ran_ = true;
        return {};
    }
}

std::error_code GroupSignaller::signalGroupAtOnce() {
    ran_ = true;
    if (signalledAtOnce_)
        return {};
    signalledAtOnce_ = true;
    return ::kill(-group_, signal_) == 0 ? std::error_code() : LastSystemError();
}

std::error_code GroupSignaller::signalNewcomers() {
    std::vector<ProcessEntry> members;
    if (!ForEachProcess([&](const ProcessEntry& entry) {
            if (entry.group == group_ && !Ended(entry))
                members.push_back(entry);
        }))
        return signalGroupAtOnce();
    // The processes there at the first call are the ones that the stop finds.
    const bool firstCall = !called_;
    called_ = true;
    for (Reached& reached : reached_)
        reached.seen = false;
    std::error_code failure;
    bool signalled = false;
    for (const ProcessEntry& member : parentsFirst(members)) {
        // Read before the signal: a program started right after it is signalled again, which
        // the new program, with the signal at its default, cannot take for a second one.
        std::string program = ProcessProgram(member.pid);
        auto known = std::find_if(reached_.begin(), reached_.end(), [&](const Reached& reached) {
            return reached.pid == member.pid && reached.startTime == member.startTime;
        });
        if (known != reached_.end()) {
            known->seen = true;
            if (known->argStart == member.argStart && known->program == program)
                continue;
        } else if (!firstCall && parentRuns(member, members)) {
            // A process of the group that has outlived the signal (a script that traps it)
            // starts this one as its answer to the signal, to clean up after itself.
            continue;
        }
        if (const std::error_code error = signalProcess(member, group_, signal_)) {
            // One that has ended meanwhile needs no signal.
            if (error != std::errc::no_such_process)
                failure = error;
            continue;
        }
        signalled = true;
        if (known == reached_.end())
            reached_.push_back({member.pid, member.startTime, member.argStart, program, true});
        else {
            known->argStart = member.argStart;
            known->program = std::move(program);
        }
    }
    // A process that has gone can leave its id to another, which is a newcomer then.
    std::erase_if(reached_, [](const Reached& reached) { return !reached.seen; });
    ran_ = !members.empty();
    return signalled ? std::error_code() : failure;
}
