#include "platform/ChildReaper.h"

#include "platform/ProcessDescriptor.h"
#include "platform/SupervisorProtocol.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// While a given-up child cannot be watched through a descriptor, it is looked at this often.
constexpr std::chrono::milliseconds SweepTime{100};
// How often the end of the program looks at its killNow.
constexpr std::chrono::milliseconds AwaitTime{20};
// How long the end of the program waits for a stopped job past its grace: the supervisor kills
// what runs then, and one process in an uninterruptible wait (a dead network mount) may never go.
constexpr std::chrono::seconds KillSettleTime{1};

// Reaps the child if it has ended; true when it is reaped now or is no child to reap any more.
bool reapIfEnded(pid_t pid) {
    int status = 0;
    pid_t done;
    while ((done = ::waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    return done != 0;
}

// A supervisor closes its end of the pair only by ending: once the pair has ended, its exit is a
// moment away, and it is waited for.
void reapEndedSupervisor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Reads what the supervisor says, which no one needs any more; true once it has gone.
bool supervisorGone(const UniqueFd& control) {
    supervisor::Message message;
    for (;;) {
        const int got = supervisor::Receive(control.Get(), message, false);
        if (got == 1)
            continue;
        return got == 0 || errno != EAGAIN;
    }
}

// A child that its owner gave up.
struct GivenUp {
    GivenUp(pid_t child, UniqueFd pair)
        : pid(child), control(std::move(pair)),
          watch(control ? UniqueFd() : UniqueFd(OpenProcessDescriptor(child))) {}

    pid_t pid;
    UniqueFd control;
    UniqueFd watch;
};

// True once the given-up child has ended and is reaped.
bool settle(GivenUp& child) {
    if (child.control) {
        if (!supervisorGone(child.control))
            return false;
        reapEndedSupervisor(child.pid);
        return true;
    }
    return reapIfEnded(child.pid);
}

// A stopped job's supervisor.
struct Stopping {
    pid_t supervisor;
    UniqueFd control;
    Clock::time_point killAt;
    bool toldToKill = false;
};

class Reaper {
public:
    void giveUp(pid_t pid, UniqueFd control) noexcept {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            try {
                newChildren_.emplace_back(pid, std::move(control));
            } catch (...) {
                // No room to list it: it is reaped now if it has ended, else left to the system.
                reapIfEnded(pid);
                return;
            }
            ensureThread();
        }
        serve();
    }

    void stopped(pid_t pid, UniqueFd control, Clock::time_point killAt) noexcept {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            try {
                newStops_.push_back(Stopping{pid, std::move(control), killAt});
                ++holding_;
            } catch (...) {
                // No room to remember it: its supervisor stops the job when the program has
                // gone, and is left to the system.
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
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                killNow_ = killNow_ || kill;
            }
            serve();
            std::unique_lock<std::mutex> lock(mutex_);
            if (holding_ == 0)
                return;
            changed_.wait_for(lock, AwaitTime);
        }
    }

    static void afterForkInChild();

private:
    // Called with mutex_ held.
    void ensureThread() noexcept {
        if (running_)
            return;
        if (!wakeRead_)
            openWake();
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
        for (const Stopping& stop : stops_)
            fds.push_back({stop.control.Get(), POLLIN, 0});
        for (const GivenUp& child : children_) {
            if (child.control)
                fds.push_back({child.control.Get(), POLLIN, 0});
            else if (child.watch)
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

    // True once the stopped job's supervisor has ended and is reaped.
    static bool settleStop(Stopping& stop, bool killNow) {
        if (killNow && !stop.toldToKill) {
            stop.toldToKill = true;
            stop.killAt = std::min(stop.killAt, Clock::now());
            supervisor::Send(stop.control.Get(), {supervisor::Kind::KillNow});
        }
        if (!supervisorGone(stop.control))
            return false;
        reapEndedSupervisor(stop.supervisor);
        return true;
    }

    // Serves every list once.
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
        std::erase_if(stops_, [&](Stopping& stop) { return settleStop(stop, kill); });
        std::erase_if(children_, [](GivenUp& child) { return settle(child); });
        const std::lock_guard<std::mutex> lock(mutex_);
        holding_ = newStops_.size() + static_cast<size_t>(std::count_if(
                                          stops_.begin(), stops_.end(), [&](const Stopping& stop) {
                                              return now < stop.killAt + KillSettleTime;
                                          }));
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<GivenUp> newChildren_;
    std::vector<Stopping> newStops_;
    size_t holding_ = 0;
    bool killNow_ = false;
    bool running_ = false;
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
    std::construct_at(&reaper());
}

} // namespace

void ReapWhenEnded(pid_t pid, UniqueFd control) noexcept {
    if (pid > 0)
        reaper().giveUp(pid, std::move(control));
}

void ReapStoppedJob(pid_t supervisor, UniqueFd control, std::chrono::milliseconds grace) noexcept {
    if (supervisor > 0 && control)
        reaper().stopped(supervisor, std::move(control), Clock::now() + grace);
}

void AwaitStoppedJobs(const std::function<bool()>& killNow) noexcept {
    reaper().awaitStopped(killNow);
}
