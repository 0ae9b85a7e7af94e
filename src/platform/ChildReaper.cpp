#include "platform/ChildReaper.h"

#include "platform/ProcessDescriptor.h"
#include "platform/ProcessTree.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// While a given-up child cannot be watched through a descriptor, it is looked at this often.
constexpr std::chrono::milliseconds SweepTime{100};
// The adopted processes are looked at this often when no SIGCHLD has come, in case one was lost
// to a thread that blocks it.
constexpr std::chrono::milliseconds AdoptedSweepTime{1000};
// How often a job in its grace is looked at, for the processes that come into it and for its
// end: a process that the interpreter forks in the instant of the stop gets its signal this late.
constexpr std::chrono::milliseconds GraceSweepTime{20};
// How long the end of the program waits for the processes of a killed job to go: one in an
// uninterruptible wait (a dead network mount) may never go.
constexpr std::chrono::seconds KillSettleTime{1};

// Reads and drops what has come through the pipe, at most a bounded amount at a time so that a
// tool that prints fast cannot hold the reaper; closes it at its end.
void drain(UniqueFd& fd) {
    char buffer[16384];
    for (int i = 0; fd && i < 64; ++i) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n > 0)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        fd.Reset();
    }
}

// Reaps the child if it has ended; true when it is reaped now or is no child to reap any more.
bool reapIfEnded(pid_t pid) {
    int status = 0;
    pid_t done;
    while ((done = ::waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    return done != 0;
}

// A child that its owner gave up.
struct GivenUp {
    explicit GivenUp(pid_t child) : pid(child), watch(OpenProcessDescriptor(child)) {}

    pid_t pid;
    UniqueFd watch;
};

// A stopped job during its grace and after it.
struct Stopping {
    JobSignaller signaller;
    Clock::time_point killAt;
    UniqueFd heldOutput;
    bool killed = false;
    Clock::time_point killedAt{};
    Clock::time_point nextLook{};
};

// Where the system does not list children, the job's processes that came to the program cannot
// be found among them: those that have ended in the job's group are reaped here, as an unreaped
// one would keep the group from looking ended.
void reapGroup(const JobSignaller& signaller) {
    if (!signaller.ByGroup())
        return;
    int status = 0;
    while (::waitpid(-signaller.Group(), &status, WNOHANG) > 0) {
    }
}

// True once the stopped job has ended.
bool settleStop(Stopping& stop, Clock::time_point now, bool killNow) {
    drain(stop.heldOutput);
    if (now < stop.nextLook && !(killNow && !stop.killed))
        return false;
    stop.nextLook = now + GraceSweepTime;
    reapGroup(stop.signaller);
    if (stop.killed || killNow || now >= stop.killAt) {
        if (!stop.killed)
            stop.killedAt = now;
        stop.killed = true;
        // Again at every look, for a process that a dying one started at the last moment.
        stop.signaller.KillAll();
    } else {
        stop.signaller.SignalNewcomers();
    }
    return !stop.signaller.JobRan();
}

// Whether the end of the program still waits for the job.
bool holdsTheEnd(const Stopping& stop, Clock::time_point now) {
    return !stop.killed || now < stop.killedAt + KillSettleTime;
}

// The wake-up pipe's write end, for the SIGCHLD handler.
std::atomic<int> WakeWriteEnd{-1};
struct sigaction PreviousChildAction {};

extern "C" void wakeOnChildSignal(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(WakeWriteEnd.load(), &byte, 1);
    errno = savedErrno;
    // A handler that was there before keeps its calls.
    if ((PreviousChildAction.sa_flags & SA_SIGINFO) != 0) {
        if (PreviousChildAction.sa_sigaction != nullptr)
            PreviousChildAction.sa_sigaction(signal, info, context);
    } else if (PreviousChildAction.sa_handler != SIG_DFL &&
               PreviousChildAction.sa_handler != SIG_IGN) {
        PreviousChildAction.sa_handler(signal);
    }
}

class Reaper {
public:
    Reaper() { openWake(); }

    bool becomeSubreaper() noexcept {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (subreaper_)
            return true;
        if (::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0)
            return false;
        subreaper_ = true;
        installChildSignal();
        return true;
    }

    // The thread starts with the first child, from which on processes may come to the program:
    // a program that forks before that (a test that becomes another user) forks with one thread.
    void beginSpawn() noexcept {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++spawning_;
        if (subreaper_)
            ensureThread();
    }

    void endSpawn() noexcept {
        const std::lock_guard<std::mutex> lock(mutex_);
        --spawning_;
    }

    void claim(pid_t pid) noexcept {
        const std::lock_guard<std::mutex> lock(mutex_);
        try {
            claims_.push_back(pid);
        } catch (...) {
            // Unlisted, the child may be reaped before its owner waits; the owner's wait then
            // reports that the status could not be had.
        }
    }

    void unclaim(pid_t pid) noexcept {
        const std::lock_guard<std::mutex> lock(mutex_);
        dropClaim(pid);
    }

    std::vector<pid_t> adopted() {
        std::vector<pid_t> children = ChildrenOf(::getpid());
        const std::lock_guard<std::mutex> lock(mutex_);
        std::erase_if(children, [&](pid_t child) { return claimed(child); });
        return children;
    }

    void giveUp(pid_t pid) noexcept {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            dropClaim(pid);
            try {
                newChildren_.emplace_back(pid);
            } catch (...) {
                // No room to list it: it is reaped now if it has ended, else left to the system.
                reapIfEnded(pid);
                return;
            }
            ensureThread();
        }
        serve();
    }

    void stopped(pid_t root, Stopping stop) noexcept {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            dropClaim(root);
            try {
                newStops_.push_back(std::move(stop));
                ++holding_;
                if (root > 0)
                    newChildren_.emplace_back(root);
            } catch (...) {
                // No room to remember it: whatever of the job runs is killed now.
                stop.signaller.KillAll();
                return;
            }
            ensureThread();
        }
        serve();
    }

    void awaitStopped(const std::function<bool()>& killNow) noexcept {
        for (;;) {
            bool kill = false;
            try {
                kill = killNow && killNow();
            } catch (...) {
            }
            bool threadRuns = false;
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                killNow_ = killNow_ || kill;
                threadRuns = running_;
            }
            if (threadRuns)
                wake();
            else
                round();
            std::unique_lock<std::mutex> lock(mutex_);
            if (holding_ == 0)
                return;
            changed_.wait_for(lock, GraceSweepTime);
        }
    }

    static void afterForkInChild();

private:
    bool claimed(pid_t pid) const {
        return std::find(claims_.begin(), claims_.end(), pid) != claims_.end();
    }

    void dropClaim(pid_t pid) {
        const auto at = std::find(claims_.begin(), claims_.end(), pid);
        if (at != claims_.end())
            claims_.erase(at);
    }

    void installChildSignal() {
        WakeWriteEnd = wakeWrite_.Get();
        struct sigaction previous {};
        if (::sigaction(SIGCHLD, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            return;
        // A forked copy of a program that had installed it already keeps the handler it chains.
        if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction == wakeOnChildSignal)
            return;
        PreviousChildAction = previous;
        struct sigaction action {};
        action.sa_sigaction = wakeOnChildSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO | SA_RESTART | SA_NOCLDSTOP;
        ::sigaction(SIGCHLD, &action, nullptr);
    }

    // Called with mutex_ held.
    void ensureThread() noexcept {
        if (running_)
            return;
        try {
            std::thread([this] { run(); }).detach();
            running_ = true;
        } catch (const std::system_error&) {
        }
    }

    // Without a thread, whoever hands a child over serves the lists.
    void serve() noexcept {
        bool threadRuns = false;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            threadRuns = running_;
        }
        if (threadRuns)
            wake();
        else
            round();
    }

    // The pipe through which a hand-over wakes the thread; none leaves the thread looking at
    // the children at intervals.
    void openWake() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            wakeRead_.Reset(fds[0]);
            wakeWrite_.Reset(fds[1]);
        }
    }

    void wake() const {
        if (wakeWrite_) {
            const char byte = 0;
            [[maybe_unused]] const ssize_t n = ::write(wakeWrite_.Get(), &byte, 1);
        }
    }

    void drainWake() const {
        char buffer[64];
        while (wakeRead_ && ::read(wakeRead_.Get(), buffer, sizeof buffer) > 0) {
        }
    }

    // The descriptors to wait on, and how long to wait at most. Called with roundMutex_ held.
    int watchList(std::vector<pollfd>& fds) {
        fds.clear();
        std::chrono::milliseconds timeout = std::chrono::milliseconds::max();
        if (wakeRead_)
            fds.push_back({wakeRead_.Get(), POLLIN, 0});
        else
            timeout = SweepTime;
        if (subreaper_)
            timeout = std::min(timeout, AdoptedSweepTime);
        for (const Stopping& stop : stops_) {
            if (stop.heldOutput)
                fds.push_back({stop.heldOutput.Get(), POLLIN, 0});
            timeout = std::min(timeout, GraceSweepTime);
        }
        for (const GivenUp& child : children_) {
            if (child.watch)
                fds.push_back({child.watch.Get(), POLLIN, 0});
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
                const std::lock_guard<std::mutex> lock(roundMutex_);
                timeout = watchList(fds);
            } catch (...) {
                fds.clear();
            }
            ::poll(fds.data(), fds.size(), timeout);
            drainWake();
            round();
        }
    }

    // Serves every list once: the looks at the stopped jobs' processes run outside mutex_, so a
    // start of a child waits for none of them.
    void round() noexcept {
        const std::lock_guard<std::mutex> roundLock(roundMutex_);
        bool kill = false;
        try {
            const std::lock_guard<std::mutex> lock(mutex_);
            for (GivenUp& child : newChildren_)
                children_.push_back(std::move(child));
            newChildren_.clear();
            for (Stopping& stop : newStops_)
                stops_.push_back(std::move(stop));
            newStops_.clear();
            kill = killNow_;
        } catch (...) {
            // Taken over at the next round.
        }
        const Clock::time_point now = Clock::now();
        std::erase_if(stops_, [&](Stopping& stop) { return settleStop(stop, now, kill); });
        std::erase_if(children_, [](const GivenUp& child) { return reapIfEnded(child.pid); });
        if (subreaper_)
            reapAdopted();
        const std::lock_guard<std::mutex> lock(mutex_);
        holding_ = newStops_.size() + static_cast<size_t>(std::count_if(
                                          stops_.begin(), stops_.end(), [&](const Stopping& stop) {
                                              return holdsTheEnd(stop, now);
                                          }));
        changed_.notify_all();
    }

    // A child in the program's own process group is one that other code of the program forked
    // (a library, a toolkit) and waits for itself: every child that the program starts, and
    // every process of a job, is in another group or session. The check and the wait are made
    // under the lock that every start takes, so an id that a start has just been given is never
    // reaped here.
    void reapAdopted() noexcept {
        try {
            std::vector<pid_t> children = ChildrenOf(::getpid());
            const pid_t ownGroup = ::getpgrp();
            std::erase_if(children, [&](pid_t child) {
                ProcessStat stat;
                return !ReadProcessStat(child, stat) || stat.group == ownGroup;
            });
            const std::lock_guard<std::mutex> lock(mutex_);
            if (spawning_ > 0)
                return;
            for (const pid_t child : children)
                if (!claimed(child))
                    reapIfEnded(child);
        } catch (...) {
            // Looked at again at the next round.
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<pid_t> claims_;
    int spawning_ = 0;
    std::vector<GivenUp> newChildren_;
    std::vector<Stopping> newStops_;
    size_t holding_ = 0;
    bool killNow_ = false;
    bool running_ = false;
    // Read by a round without the lock.
    std::atomic<bool> subreaper_{false};
    UniqueFd wakeRead_;
    UniqueFd wakeWrite_;

    // Served under roundMutex_ only.
    std::mutex roundMutex_;
    std::vector<GivenUp> children_;
    std::vector<Stopping> stops_;
};

// Never destroyed: a worker thread may still hand over a child while the program ends.
union Immortal {
    Reaper value;
    Immortal() : value() {}
    ~Immortal() {}
};

Reaper& reaper() {
    static Immortal holder;
    static const bool forkHandled =
        ::pthread_atfork(nullptr, nullptr, &Reaper::afterForkInChild) == 0;
    (void)forkHandled;
    return holder.value;
}

void Reaper::afterForkInChild() {
    // The parent's reaper is left as it is: its thread did not come along, a lock that it held
    // stays held, and its descriptors close at the copy's exec. The copy gets a fresh one in
    // the same place; what the old one holds is left behind.
    WakeWriteEnd = -1;
    std::construct_at(&reaper());
}

} // namespace

bool BecomeSubreaper() noexcept {
    return reaper().becomeSubreaper();
}

SpawnClaim::SpawnClaim() noexcept {
    reaper().beginSpawn();
}

SpawnClaim::~SpawnClaim() {
    reaper().endSpawn();
}

void SpawnClaim::Claim(pid_t pid) noexcept {
    reaper().claim(pid);
}

void Unclaim(pid_t pid) noexcept {
    reaper().unclaim(pid);
}

std::vector<pid_t> AdoptedChildren() {
    return reaper().adopted();
}

void ReapWhenEnded(pid_t pid) noexcept {
    if (pid > 0)
        reaper().giveUp(pid);
}

void ReapStoppedJob(pid_t root, JobSignaller signaller, std::chrono::milliseconds grace,
                    UniqueFd heldOutput) noexcept {
    // The pipe is read only as far as it holds something.
    if (heldOutput)
        ::fcntl(heldOutput.Get(), F_SETFL, ::fcntl(heldOutput.Get(), F_GETFL) | O_NONBLOCK);
    reaper().stopped(root,
                     Stopping{std::move(signaller), Clock::now() + grace, std::move(heldOutput)});
}

void AwaitStoppedJobs(const std::function<bool()>& killNow) noexcept {
    reaper().awaitStopped(killNow);
}
