#include "platform/JobSignaller.h"

#include "platform/ProcessDescriptor.h"
#include "platform/SystemError.h"
#include "platform/UniqueFd.h"

#include <algorithm>
#include <csignal>
#include <ctime>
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

// Now, in the clock ticks of the processes' start times (which count from the boot).
unsigned long long ticksNow() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    const auto hertz = static_cast<unsigned long long>(::sysconf(_SC_CLK_TCK));
    return static_cast<unsigned long long>(now.tv_sec) * hertz +
           static_cast<unsigned long long>(now.tv_nsec) * hertz / 1000000000ULL;
}

} // namespace

std::error_code JobSignaller::SignalNewcomers() noexcept {
    try {
        return signalNewcomers();
    } catch (...) {
        // No memory for the table: the job is looked at again at the next call.
        ran_ = true;
        return {};
    }
}

std::error_code JobSignaller::signalGroupAtOnce() {
    if (signalledAtOnce_) {
        ran_ = GroupRuns(group_);
        return {};
    }
    signalledAtOnce_ = true;
    const std::error_code error =
        ::kill(-group_, signal_) == 0 ? std::error_code() : LastSystemError();
    // The group's id is its leader's, which is unreaped while a root signal is given.
    if (!error && rootSignal_ != 0)
        ::kill(group_, std::exchange(rootSignal_, 0));
    ran_ = GroupRuns(group_);
    return error;
}

std::error_code JobSignaller::signalMember(const ProcessStat& member, Reached& record) {
    ProcessStat before;
    if (!ReadProcessStat(member.pid, before) || before.startTime != member.startTime)
        return SystemError(ESRCH);
    const ProgramIdentity program = ProgramOf(member.pid);
    const unsigned long long at = ticksNow();
    if (const std::error_code error = signalProcess(before, signal_))
        return error;
    record = {member.pid, before.startTime, before.argStart, program, IsForkCopy(before), at, true};
    // A program started in the instant of the signal: the signal may have reached either one,
    // and the new program counts as reached, since a second SIGINT would break off ffmpeg's
    // output while a lost one only leaves the tool to the kill at the end of the grace.
    ProcessStat after;
    if (ReadProcessStat(member.pid, after) && after.startTime == before.startTime &&
        after.argStart != before.argStart) {
        record.argStart = after.argStart;
        record.program = ProgramOf(member.pid);
        record.wasForkCopy = false;
    }
    return {};
}

// What an unknown member is. One that its parent forked before its signal was there at the stop,
// only too late for the look that found the others. One that a process of the job started after
// it had the signal and outlived it (a trap's clean-up) is its answer, and is left alone as long
// as that process runs; so are the processes that such a one starts. Once its parent has ended,
// it is signalled as any other newcomer: an interpreter may fork a command in its last instant.
JobSignaller::Newcomer JobSignaller::classify(const ProcessStat& member,
                                              const std::vector<ProcessStat>& members) const {
    const bool parentRuns = std::any_of(members.begin(), members.end(), [&](const ProcessStat& m) {
        return m.pid == member.parent;
    });
    if (!parentRuns)
        return Newcomer::Signal;
    const auto parent = std::find_if(reached_.begin(), reached_.end(), [&](const Reached& r) {
        return r.pid == member.parent && r.seen;
    });
    // Members come each after its parent, so a parent that runs without a record is left alone
    // itself.
    if (parent == reached_.end())
        return Newcomer::Undecided;
    // Start times count whole clock ticks: one started in the tick of the signal may be either.
    return member.startTime < parent->signalledAt ? Newcomer::Signal : Newcomer::Undecided;
}

std::error_code JobSignaller::signalNewcomers() {
    std::vector<ProcessStat> members;
    if (signalledAtOnce_ || !tree_.Look(members))
        return signalGroupAtOnce();
    // The processes there at the first call are the ones that the stop finds.
    const bool firstCall = !called_;
    called_ = true;
    for (Reached& reached : reached_)
        reached.seen = false;
    std::error_code failure;
    bool signalled = false;
    for (const ProcessStat& member : members) {
        // The id with the start: an id that has passed to another process since is a newcomer.
        auto known = std::find_if(reached_.begin(), reached_.end(), [&](const Reached& reached) {
            return reached.pid == member.pid && reached.startTime == member.startTime;
        });
        if (known != reached_.end()) {
            known->seen = true;
            const bool sameProgram = member.argStart != 0 ? member.argStart == known->argStart
                                                          : ProgramOf(member.pid) == known->program;
            if (sameProgram)
                continue;
            if (!known->wasForkCopy) {
                // Its own answer to the signal (a trap that starts its clean-up with exec).
                known->argStart = member.argStart;
                known->program = ProgramOf(member.pid);
                continue;
            }
        } else if (!firstCall && classify(member, members) == Newcomer::Undecided) {
            continue;
        }
        Reached record;
        if (const std::error_code error = signalMember(member, record)) {
            // One that has ended meanwhile needs no signal.
            if (error != std::errc::no_such_process)
                failure = error;
            continue;
        }
        signalled = true;
        if (rootSignal_ != 0 && member.pid == tree_.Root()) {
            ProcessStat root = member;
            root.startTime = record.startTime;
            signalProcess(root, std::exchange(rootSignal_, 0));
        }
        if (known != reached_.end())
            *known = record;
        else
            reached_.push_back(record);
    }
    // A process that has gone can leave its id to another, which is a newcomer then. One that a
    // look missed while it moved from its ended parent to the program is still there, and keeps
    // its record, so that it is not taken for a newcomer at the next look.
    std::erase_if(reached_, [](const Reached& reached) {
        ProcessStat now;
        return !reached.seen &&
               (!ReadProcessStat(reached.pid, now) || now.startTime != reached.startTime);
    });
    ran_ = !members.empty();
    return signalled || members.empty() ? std::error_code() : failure;
}

void JobSignaller::KillAll() noexcept {
    try {
        std::vector<ProcessStat> members;
        if (signalledAtOnce_ || !tree_.Look(members)) {
            ::kill(-group_, SIGKILL);
            ran_ = GroupRuns(group_);
            return;
        }
        for (const ProcessStat& member : members)
            signalProcess(member, SIGKILL);
        ran_ = !members.empty();
    } catch (...) {
        ran_ = true;
    }
}
