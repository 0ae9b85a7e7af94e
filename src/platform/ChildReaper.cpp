#include "platform/ChildReaper.h"

#include "platform/ProcessGroups.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// While a child cannot be watched through a descriptor, the reaper looks at it this often.
constexpr int SweepMs = 100;

// A descriptor that becomes readable when the child ends; -1 where the system offers none.
int watchChild(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

using Clock = std::chrono::steady_clock;

struct Abandoned {
    pid_t pid;
    int groupSignal;
    int watch;
    int heldOutput = -1;
    bool ended = false;
    // Whether the group is still to be killed at killAt.
    bool killPending = false;
    Clock::time_point killAt{};
};

// Notes the child's end without reaping it, and sends the group signal once at that end.
void noteEnd(Abandoned& child) {
    siginfo_t info{};
    int rc;
    while ((rc = ::waitid(P_PID, static_cast<id_t>(child.pid), &info,
                          WEXITED | WNOHANG | WNOWAIT)) < 0 &&
           errno == EINTR) {
    }
    // No child to wait for any more counts as ended: there is nothing left to reap, and its id
    // no longer holds its group, so that group is not ours to kill.
    if (rc < 0) {
        child.ended = true;
        child.killPending = false;
    } else if (info.si_pid == child.pid) {
        child.ended = true;
        if (child.groupSignal != 0)
            ::kill(-child.pid, child.groupSignal);
    }
}

bool groupRuns(pid_t group) noexcept {
    try {
        return AnyGroupAlive({group});
    } catch (...) {
        return true; // looked at again at the next sweep
    }
}

// True when the child has ended and is reaped now, or when it is no child to reap any more.
bool settle(Abandoned& child, Clock::time_point now) {
    if (!child.ended)
        noteEnd(child);
    if (child.killPending) {
        if (now >= child.killAt) {
            // The unreaped child keeps its id from naming another group meanwhile.
            ::kill(-child.pid, SIGKILL);
            child.killPending = false;
        } else if (!child.ended || groupRuns(child.pid)) {
            return false;
        }
    }
    if (!child.ended)
        return false;
    int status = 0;
    while (::waitpid(child.pid, &status, WNOHANG) < 0 && errno == EINTR) {
    }
    return true;
}

class Reaper {
public:
    Reaper() {
        openWake();
        ::pthread_atfork(&Reaper::beforeFork, &Reaper::afterForkInParent,
                         &Reaper::afterForkInChild);
    }

    void add(pid_t pid, int groupSignal, std::chrono::milliseconds killGroupAfter,
             int heldOutput) noexcept {
        const std::lock_guard<std::mutex> lock(mutex_);
        Abandoned child{pid, groupSignal, watchChild(pid)};
        child.heldOutput = heldOutput;
        if (killGroupAfter.count() > 0) {
            child.killPending = true;
            child.killAt = Clock::now() + killGroupAfter;
        }
        try {
            children_.push_back(child);
        } catch (...) {
            // No room to remember it: reap it now if it has ended, else leave it to the system.
            child.killPending = false;
            settle(child, Clock::now());
            closeWatch(child);
            return;
        }
        if (!running_)
            running_ = startThread();
        if (running_)
            wake();
        else
            sweep();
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

    // The descriptors to wait on, and whether some child needs a timed look: one without a
    // descriptor, or one whose group is to be killed when its time has come. An ended child's
    // descriptor stays readable, so it is not waited on again.
    bool watchList(std::vector<pollfd>& fds) {
        const std::lock_guard<std::mutex> lock(mutex_);
        fds.clear();
        bool unwatched = wakeRead_ < 0;
        if (wakeRead_ >= 0)
            fds.push_back({wakeRead_, POLLIN, 0});
        for (const Abandoned& child : children_) {
            if (child.killPending)
                unwatched = true;
            if (child.ended)
                continue;
            if (child.watch >= 0)
                fds.push_back({child.watch, POLLIN, 0});
            else
                unwatched = true;
        }
        return unwatched;
    }

    void run() noexcept {
        std::vector<pollfd> fds;
        for (;;) {
            bool unwatched = true;
            try {
                unwatched = watchList(fds);
            } catch (...) {
                fds.clear();
            }
            ::poll(fds.data(), fds.size(), unwatched ? SweepMs : -1);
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
                closeWatch(children_[i]);
                children_[i] = children_.back();
                children_.pop_back();
            } else {
                ++i;
            }
        }
    }

    static void closeWatch(const Abandoned& child) {
        if (child.watch >= 0)
            ::close(child.watch);
        if (child.heldOutput >= 0)
            ::close(child.heldOutput);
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
    for (const Abandoned& child : self.children_)
        closeWatch(child);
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

void ReapWhenEnded(pid_t pid, int groupSignal, std::chrono::milliseconds killGroupAfter,
                   int heldOutput) noexcept {
    if (pid > 0)
        reaper().add(pid, groupSignal, killGroupAfter, heldOutput);
    else if (heldOutput >= 0)
        ::close(heldOutput);
}
