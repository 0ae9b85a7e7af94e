#include "platform/Process.h"

#include "platform/ChildReaper.h"
#include "platform/JobSignaller.h"
#include "platform/ProcessDescriptor.h"
#include "platform/SystemError.h"
#include "platform/UniqueFd.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace {

// A write to a pipe whose reader is gone must fail with EPIPE, not end the program.
void ignoreSigpipe() {
    static std::once_flag once;
    std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

struct Pipe {
    int read = -1;
    int write = -1;
    ~Pipe() {
        closeFd(read);
        closeFd(write);
    }
    std::error_code open() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return LastSystemError();
        read = fds[0];
        write = fds[1];
        return {};
    }
};

class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attr_);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attr_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    std::error_code configure(int input, int output) {
        int rc = posix_spawn_file_actions_adddup2(&actions_, input, STDIN_FILENO);
        if (rc == 0)
            rc = posix_spawn_file_actions_adddup2(&actions_, output, STDOUT_FILENO);
        if (rc == 0)
            rc = posix_spawn_file_actions_adddup2(&actions_, output, STDERR_FILENO);
        // Descriptors that others opened without close-on-exec must not leak into the child.
        if (rc == 0)
            rc = posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
        if (rc == 0)
            rc = configureAttributes();
        return SystemError(rc);
    }

    posix_spawn_file_actions_t* actions() { return &actions_; }
    posix_spawnattr_t* attr() { return &attr_; }

private:
    // Ignored signals survive exec, so the child gets every signal back at its default, with
    // nothing blocked, in a new process group that a stop can address as a whole. The spawn
    // calls return their error number rather than setting errno.
    int configureAttributes() {
        sigset_t all;
        sigset_t none;
        sigfillset(&all);
        sigdelset(&all, SIGKILL);
        sigdelset(&all, SIGSTOP);
        sigemptyset(&none);
        int rc = posix_spawnattr_setsigdefault(&attr_, &all);
        if (rc == 0)
            rc = posix_spawnattr_setsigmask(&attr_, &none);
        if (rc == 0)
            rc = posix_spawnattr_setpgroup(&attr_, 0);
        if (rc == 0)
            rc = posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                                      POSIX_SPAWN_SETSIGMASK);
        return rc;
    }

    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attr_;
};

// The name of the environment variable that marks every process of a job as the job's.
constexpr char JobMarkName[] = "KORVEX_JOB=";

// A mark that no other job of this program, nor of another program running it, carries.
std::string newJobMark() {
    static std::atomic<unsigned long> jobs{0};
    return std::string(JobMarkName) + std::to_string(::getpid()) + "." +
           std::to_string(jobs.fetch_add(1) + 1);
}

// The program's environment with the job's mark in place of any mark it inherited itself.
std::vector<char*> markedEnvironment(std::string& mark) {
    std::vector<char*> environment;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        if (std::strncmp(*entry, JobMarkName, sizeof JobMarkName - 1) != 0)
            environment.push_back(*entry);
    environment.push_back(mark.data());
    environment.push_back(nullptr);
    return environment;
}

// How often a wait for the child's end looks at it where no descriptor tells of the end.
constexpr int EndLookMs = 20;

// A descriptor that becomes readable once the child has ended, or the means to look at it.
class ChildWatch {
public:
    explicit ChildWatch(pid_t pid) : pid_(pid), fd_(OpenProcessDescriptor(pid)) {}

    int Descriptor() const { return fd_.Get(); }
    // Whether the child has ended, without reaping it; a child that cannot be waited for counts
    // as ended, for the wait that follows to tell.
    bool Ended() const {
        siginfo_t info{};
        for (;;) {
            const int rc =
                ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
            if (rc == 0)
                return info.si_pid == pid_;
            if (errno != EINTR)
                return true;
        }
    }

private:
    pid_t pid_;
    UniqueFd fd_;
};

} // namespace

std::pair<Process, std::error_code> Process::Start(const std::vector<std::string>& argv) {
    ignoreSigpipe();
    if (argv.empty())
        return {Process(), SystemError(EINVAL)};
    Pipe output;
    Pipe input;
    std::error_code error = output.open();
    if (!error)
        error = input.open();
    SpawnSetup setup;
    if (!error)
        error = setup.configure(input.read, output.write);
    if (error)
        return {Process(), error};

    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    std::string mark = newJobMark();
    const std::vector<char*> environment = markedEnvironment(mark);
    pid_t pid = -1;
    SpawnClaim claim;
    error = SystemError(
        posix_spawn(&pid, args[0], setup.actions(), setup.attr(), args.data(), environment.data()));
    if (error)
        return {Process(), error};
    claim.Claim(pid);

    Process process;
    process.pid_ = pid;
    process.group_ = pid;
    process.job_.emplace(pid, std::move(mark));
    process.output_ = std::exchange(output.read, -1);
    process.input_ = std::exchange(input.write, -1);
    return {std::move(process), std::error_code()};
}

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), output_(std::exchange(other.output_, -1)),
      input_(std::exchange(other.input_, -1)), group_(std::exchange(other.group_, -1)),
      job_(std::exchange(other.job_, std::nullopt)) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        release();
        pid_ = std::exchange(other.pid_, -1);
        output_ = std::exchange(other.output_, -1);
        input_ = std::exchange(other.input_, -1);
        group_ = std::exchange(other.group_, -1);
        job_ = std::exchange(other.job_, std::nullopt);
    }
    return *this;
}

Process::~Process() {
    release();
}

void Process::release() noexcept {
    closeFd(output_);
    closeFd(input_);
    if (pid_ > 0)
        ReapWhenEnded(pid_);
    pid_ = -1;
    group_ = -1;
    job_.reset();
}

std::pair<size_t, std::error_code> Process::Read(char* buffer, size_t size) {
    for (;;) {
        const ssize_t n = ::read(output_, buffer, size);
        if (n >= 0)
            return {static_cast<size_t>(n), std::error_code()};
        if (errno != EINTR)
            return {0, LastSystemError()};
    }
}

bool Process::AwaitOutput(int watched) {
    pollfd fds[2] = {{output_, POLLIN, 0}, {watched, POLLIN, 0}};
    for (;;) {
        const int n = ::poll(fds, 2, -1);
        if (n < 0 && errno == EINTR)
            continue;
        // A failing poll leaves the answer to the read that follows.
        return n < 0 || (fds[1].revents & POLLIN) == 0;
    }
}

bool Process::AwaitEnd(int watched) {
    if (pid_ <= 0)
        return true;
    const ChildWatch end(pid_);
    pollfd fds[2] = {{end.Descriptor(), POLLIN, 0}, {watched, POLLIN, 0}};
    for (;;) {
        // Without a descriptor for the child's end, its end is looked at in turns.
        const bool looking = end.Descriptor() < 0;
        if (looking && end.Ended())
            return true;
        const int n = ::poll(fds, 2, looking ? EndLookMs : -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (fds[0].revents & POLLIN) != 0 || (looking && end.Ended()))
            return true; // a failing poll leaves the answer to the wait that follows
        if ((fds[1].revents & POLLIN) != 0)
            return false;
    }
}

std::error_code Process::SignalGroup(int signal) {
    if (pid_ <= 0)
        return SystemError(ESRCH);
    return ::kill(-pid_, signal) == 0 ? std::error_code() : LastSystemError();
}

std::error_code Process::Signal(int signal) {
    if (pid_ <= 0)
        return SystemError(ESRCH);
    return ::kill(pid_, signal) == 0 ? std::error_code() : LastSystemError();
}

std::pair<std::uint32_t, std::error_code> Process::Wait() {
    if (pid_ <= 0)
        return {0, SystemError(ECHILD)};
    int status = 0;
    pid_t done;
    while ((done = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    const std::error_code error = done == pid_ ? std::error_code() : LastSystemError();
    Unclaim(pid_);
    pid_ = -1; // reaped, or nothing left to reap
    if (error)
        return {0, error};
    if (WIFEXITED(status))
        return {static_cast<std::uint32_t>(WEXITSTATUS(status)), std::error_code()};
    if (WIFSIGNALED(status))
        return {128u + static_cast<std::uint32_t>(WTERMSIG(status)), std::error_code()};
    return {0, SystemError(ECHILD)};
}

void Process::ReapInBackground() noexcept {
    release();
}

bool Process::OthersRunning() {
    if (!job_)
        return false;
    std::vector<ProcessStat> members;
    if (job_->Look(members))
        return std::any_of(members.begin(), members.end(),
                           [&](const ProcessStat& member) { return member.pid != pid_; });
    // Where the tree cannot be followed, the group stands for the job, once its leader has been
    // reaped (an unreaped one still counts as a member).
    return pid_ <= 0 && group_ > 0 && GroupRuns(group_);
}

bool Process::AwaitJobEnd(int watched) {
    pollfd fds[1] = {{watched, POLLIN, 0}};
    while (OthersRunning()) {
        const int n = ::poll(fds, 1, EndLookMs);
        if (n > 0 && (fds[0].revents & POLLIN) != 0)
            return false;
    }
    return true;
}

std::error_code Process::StopJob(int jobSignal, int childSignal, std::chrono::milliseconds grace) {
    if (!job_)
        return SystemError(ESRCH);
    // A child that has been reaped already gets no signal of its own: its id may name another.
    JobSignaller signaller(std::move(*job_), group_, jobSignal, pid_ > 0 ? childSignal : 0);
    job_.reset();
    if (const std::error_code error = signaller.SignalNewcomers()) {
        job_.emplace(std::move(signaller).Tree());
        return error;
    }
    closeFd(input_);
    ReapStoppedJob(std::exchange(pid_, -1), std::move(signaller), grace,
                   UniqueFd(std::exchange(output_, -1)));
    return {};
}

bool Process::BecomeSubreaper() noexcept {
    return ::BecomeSubreaper();
}

void Process::AwaitStoppedJobs(const std::function<bool()>& killNow) noexcept {
    ::AwaitStoppedJobs(killNow);
}
