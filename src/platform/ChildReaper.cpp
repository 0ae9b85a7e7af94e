#include "platform/ChildReaper.h"

#include "platform/ProcessGroups.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// While a child cannot be watched through a descriptor, the reaper looks at it this often.
constexpr std::chrono::milliseconds SweepTime{100};
// How often a group in its grace is looked at, for the processes that join it and for its end:
// a process that the interpreter forks in the instant of the stop gets its signal this late.
constexpr std::chrono::milliseconds GraceSweepTime{20};
// How long the end of the program waits for the processes of a killed group to go: one in an
// uninterruptible wait (a dead network mount) may never go.
constexpr std::chrono::seconds KillSettleTime{1};

// A descriptor that becomes readable when the child ends; -1 where the system offers none.
int watchChild(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Reads and drops what has come through the pipe, at most a bounded amount at a time so that a
// tool that prints fast cannot hold the reaper; closes it at its end.
void drain(int& fd) {
    char buffer[16384];
    for (int i = 0; fd >= 0 && i < 64; ++i) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        closeFd(fd);
    }
}

bool groupRuns(pid_t group) noexcept {
    try {
        return AnyGroupAlive({group});
    } catch (...) {
        return true; // looked at again at the next sweep
    }
}

// A stopped child's group during its grace and after it.
struct Stopping {
    GroupSignaller signaller;
    Clock::time_point killAt;
    int heldOutput = -1;
    bool killed = false;
    Clock::time_point nextLook{};
};

struct Abandoned {
    explicit Abandoned(pid_t child) : pid(child) {}

    pid_t pid;
    int watch = -1;
    bool ended = false;
    std::optional<Stopping> stopping;
};

void forgetStop(Abandoned& child) {
    if (child.stopping)
        closeFd(child.stopping->heldOutput);
    child.stopping.reset();
}

// Notes the child's end without reaping it.
void noteEnd(Abandoned& child) {
    siginfo_t info{};
    int rc;
    while ((rc = ::waitid(P_PID, static_cast<id_t>(child.pid), &info,
                          WEXITED | WNOHANG | WNOWAIT)) < 0 &&
           errno == EINTR) {
    }
    // No child to wait for any more counts as ended: there is nothing left to reap, and its id
    // no longer holds its group, so that group is not ours to signal or kill.
    if (rc < 0) {
        child.ended = true;
        forgetStop(child);
    } else if (info.si_pid == child.pid) {
        child.ended = true;
    }
}

// True once the stopped group has ended.
bool settleStop(Stopping& stop, pid_t group, Clock::time_point now) {
    drain(stop.heldOutput);
    if (now < stop.nextLook)
        return false;
    stop.nextLook = now + GraceSweepTime;
    if (!stop.killed && now >= stop.killAt) {
        // The unreaped child keeps its id from naming another group meanwhile.
        ::kill(-group, SIGKILL);
        stop.killed = true;
    }
    if (stop.killed)
        return !groupRuns(group);
    stop.signaller.SignalNewcomers();
    return !stop.signaller.GroupRan();
}

// True when the child has ended and is reaped now, or when it is no child to reap any more.
bool settle(Abandoned& child, Clock::time_point now) {
    if (!child.ended)
        noteEnd(child);
    if (child.stopping && !settleStop(*child.stopping, child.pid, now))
        return false;
    if (!child.ended)
        return false;
    int status = 0;
    while (::waitpid(child.pid, &status, WNOHANG) < 0 && errno == EINTR) {
    }
    return true;
}

// Whether the end of the program still waits for the child's group.
bool holdsTheEnd(const Abandoned& child, Clock::time_point now) {
    return child.stopping &&
           (!child.stopping->killed || now < child.stopping->killAt + KillSettleTime);
}

class Reaper {
public:
    Reaper() {
        openWake();
        ::pthread_atfork(&Reaper::beforeFork, &Reaper::afterForkInParent,
                         &Reaper::afterForkInChild);
    }

    void add(Abandoned child) noexcept {
        const std::lock_guard<std::mutex> lock(mutex_);
        child.watch = watchChild(child.pid);
        try {
            children_.push_back(std::move(child));
        } catch (...) {
            // No room to remember it: reap it now if it has ended, else leave it to the system.
            forgetStop(child);
            settle(child, Clock::now());
            closeDescriptors(child);
            return;
        }
        if (!running_)
            running_ = startThread();
        if (running_)
            wake();
        else
            sweep();
    }

    void awaitStopped() noexcept {
        for (;;) {
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                sweep();
                const Clock::time_point now = Clock::now();
                if (std::none_of(children_.begin(), children_.end(),
                                 [&](const Abandoned& child) { return holdsTheEnd(child, now); }))
                    return;
            }
            std::this_thread::sleep_for(GraceSweepTime);
        }
    }

private:
    // A forked copy of the program has no reaper thread, and the children listed are not its
    // own; the lock is held across the fork so that the copy never inherits it taken.
    static void beforeFork();
    static void afterForkInParent();
    static void afterForkInChild();

    bool startThread() noexcept {
        try {
            std::thread([this] { run(); }).detach();
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }

    // The pipe through which a hand-over wakes the thread; none leaves the thread looking at
    // the children at intervals.
    void openWake() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            wakeRead_ = fds[0];
            wakeWrite_ = fds[1];
        }
    }

    void wake() const {
        if (wakeWrite_ >= 0) {
            const char byte = 0;
            [[maybe_unused]] const ssize_t n = ::write(wakeWrite_, &byte, 1);
        }
    }

    // The descriptors to wait on, and how long to wait at most: a child without a descriptor
    // and a stopped group are looked at in time. An ended child's descriptor stays readable, so
    // it is not waited on again.
    int watchList(std::vector<pollfd>& fds) {
        const std::lock_guard<std::mutex> lock(mutex_);
        fds.clear();
        std::chrono::milliseconds timeout = std::chrono::milliseconds::max();
        if (wakeRead_ >= 0)
            fds.push_back({wakeRead_, POLLIN, 0});
        else
            timeout = SweepTime;
        const Clock::time_point now = Clock::now();
        for (const Abandoned& child : children_) {
            if (child.stopping) {
                if (child.stopping->heldOutput >= 0)
                    fds.push_back({child.stopping->heldOutput, POLLIN, 0});
                timeout = std::min(timeout, holdsTheEnd(child, now) ? GraceSweepTime : SweepTime);
            }
            if (child.ended)
                continue;
            if (child.watch >= 0)
                fds.push_back({child.watch, POLLIN, 0});
            else
                timeout = std::min(timeout, SweepTime);
        }
        return timeout == std::chrono::milliseconds::max() ? -1 : static_cast<int>(timeout.count());
    }

    void run() noexcept {
        std::vector<pollfd> fds;
        for (;;) {
            int timeout = static_cast<int>(SweepTime.count());
            try {
                timeout = watchList(fds);
            } catch (...) {
                fds.clear();
            }
            ::poll(fds.data(), fds.size(), timeout);
            drainWake();
            const std::lock_guard<std::mutex> lock(mutex_);
            sweep();
        }
    }

    void drainWake() const {
        char buffer[64];
        while (wakeRead_ >= 0 && ::read(wakeRead_, buffer, sizeof buffer) > 0) {
        }
    }

    // Called with the lock held.
    void sweep() {
        const Clock::time_point now = Clock::now();
        for (size_t i = 0; i < children_.size();) {
            if (settle(children_[i], now)) {
                closeDescriptors(children_[i]);
                if (i + 1 != children_.size())
                    children_[i] = std::move(children_.back());
                children_.pop_back();
            } else {
                ++i;
            }
        }
    }

    static void closeDescriptors(Abandoned& child) {
        closeFd(child.watch);
        forgetStop(child);
    }

    std::mutex mutex_;
    std::vector<Abandoned> children_;
    bool running_ = false;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
};

// Never destroyed: a worker thread may still hand over a child while the program ends.
Reaper& reaper() {
    union Immortal {
        Reaper value;
        Immortal() : value() {}
        ~Immortal() {}
    };
    static Immortal holder;
    return holder.value;
}

void Reaper::beforeFork() {
    reaper().mutex_.lock();
}

void Reaper::afterForkInParent() {
    reaper().mutex_.unlock();
}

void Reaper::afterForkInChild() {
    Reaper& self = reaper();
    for (Abandoned& child : self.children_)
        closeDescriptors(child);
    self.children_.clear();
    self.running_ = false;
    // The pipe is the parent's, whose thread must keep every byte written to it.
    ::close(self.wakeRead_);
    ::close(self.wakeWrite_);
    self.wakeRead_ = self.wakeWrite_ = -1;
    self.openWake();
    self.mutex_.unlock();
}

} // namespace

void ReapWhenEnded(pid_t pid) noexcept {
    if (pid > 0)
        reaper().add(Abandoned(pid));
}

void ReapStoppedGroup(pid_t pid, GroupSignaller signaller, std::chrono::milliseconds grace,
                      int heldOutput) noexcept {
    if (pid <= 0) {
        closeFd(heldOutput);
        return;
    }
    // The pipe is read only as far as it holds something.
    if (heldOutput >= 0)
        ::fcntl(heldOutput, F_SETFL, ::fcntl(heldOutput, F_GETFL) | O_NONBLOCK);
    Abandoned child(pid);
    child.stopping = Stopping{std::move(signaller), Clock::now() + grace, heldOutput};
    reaper().add(std::move(child));
}

void AwaitStoppedGroups() noexcept {
    reaper().awaitStopped();
}
