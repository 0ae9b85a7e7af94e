/*
 * Runs a command under a separate supervisor executable and follows it through a control socket.
 * Start spawns the supervisor with the command's pipes and its end of the socket laid at fixed
 * descriptors, passes it orphanedFile and argv as arguments, and blocks for its first message,
 * Started or StartFailed. After that, hear takes in messages: CommandEnded fills ended_, status_
 * and othersRun_, and the end of the socket marks over_ and reaps the supervisor. The Await
 * methods poll the caller's watched descriptor together with the output or the socket. release and
 * StopJob hand the supervisor to the reaper functions instead of waiting for it.
 */
#include "platform/Process.h"

#include "platform/ChildReaper.h"
#include "platform/SpawnSignals.h"
#include "platform/SupervisorProtocol.h"
#include "platform/SystemError.h"
#include "platform/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace {

// A write to a pipe whose reader is gone must fail with EPIPE, not end the program.
void ignoreSigpipe() {
    // Done once per program, on the first Start.
    static std::once_flag once;
    std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

struct Pipe {
    UniqueFd read;
    UniqueFd write;
    std::error_code open() {
        int fds[2];
        // Close-on-exec keeps every end out of the supervisor except the copies that dup2 places,
        // since dup2 clears the flag on its target.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return LastSystemError();
        read.Reset(fds[0]);
        write.Reset(fds[1]);
        return {};
    }
};

struct SocketPair {
    UniqueFd ours;
    UniqueFd theirs;
    std::error_code open() {
        int fds[2];
        // A sequenced-packet socket keeps each message's bounds, so one receive takes exactly one
        // message.
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0)
            return LastSystemError();
        ours.Reset(fds[0]);
        theirs.Reset(fds[1]);
        return {};
    }
};

// Function statics, so that a static initialiser elsewhere may name the supervisor.
std::mutex& supervisorMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& supervisorPath() {
    static std::string path;
    return path;
}

std::string supervisorProgram() {
    const std::lock_guard<std::mutex> lock(supervisorMutex());
    std::string& path = supervisorPath();
    // The default is computed on first use and kept; if /proc/self/exe cannot be read the path
    // stays empty, Start fails with ENOENT and the next call tries again.
    if (path.empty()) {
        char self[4096];
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (n > 0) {
            const std::string program(self, static_cast<size_t>(n));
            // readlink does not add a terminator, so only n bytes are used; with no "/" rfind
            // gives npos, and npos + 1 is 0, so the name alone is kept.
            path = program.substr(0, program.rfind('/') + 1) + "korvex-supervisor";
        }
    }
    return path;
}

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

    // Lays the descriptors out as the supervisor expects them: each source first goes above all
    // of them, so that no placement overwrites a source that is still to be placed.
    std::error_code configure(const std::vector<std::pair<int, int>>& placements) {
        // Example: with sources 5 and 9 and HeldOutputFd below them, above is 10; the first pass
        // copies 5 to 10 and 9 to 11, the second copies 10 and 11 onto their targets. The same
        // source may be listed twice (stdout and stderr) and simply gets two slots.
        int above = supervisor::HeldOutputFd + 1;
        for (const auto& [source, target] : placements)
            above = std::max(above, source + 1);
        int rc = 0;
        for (size_t i = 0; rc == 0 && i < placements.size(); ++i)
            rc = posix_spawn_file_actions_adddup2(&actions_, placements[i].first,
                                                  above + static_cast<int>(i));
        for (size_t i = 0; rc == 0 && i < placements.size(); ++i)
            rc = posix_spawn_file_actions_adddup2(&actions_, above + static_cast<int>(i),
                                                  placements[i].second);
        // Descriptors that others opened without close-on-exec must not leak into the job.
        if (rc == 0)
            rc = posix_spawn_file_actions_addclosefrom_np(&actions_, supervisor::HeldOutputFd + 1);
        if (rc == 0)
            rc = configureAttributes();
        return SystemError(rc);
    }

    posix_spawn_file_actions_t* actions() { return &actions_; }
    posix_spawnattr_t* attr() { return &attr_; }

private:
    // Ignored and blocked signals survive exec: the supervisor starts with every one at its
    // default and none blocked, and sets what it needs itself.
    int configureAttributes() { return SetDefaultSignals(attr_, 0); }

    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attr_;
};

void waitForExit(pid_t pid) {
    int status = 0;
    // Retries only an interrupted wait; any other error ends the wait without a status.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Waits until one of the descriptors is readable (or has ended); the index of the first such,
// or -1 when the poll fails.
int firstReady(pollfd* fds, size_t count) {
    for (;;) {
        // Entries with a negative descriptor are ignored by poll, so a closed output or socket
        // never wakes it; hang-up and error also set revents, so an ended pipe counts as ready.
        // The lowest index wins, which is why callers list first what must win.
        const int n = ::poll(fds, count, -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        for (size_t i = 0; i < count; ++i)
            if (fds[i].revents != 0)
                return static_cast<int>(i);
    }
}

} // namespace

void Process::UseSupervisor(std::string path) {
    const std::lock_guard<std::mutex> lock(supervisorMutex());
    supervisorPath() = std::move(path);
}

std::pair<Process, std::error_code> Process::Start(const std::vector<std::string>& argv,
                                                   const std::string& orphanedFile) {
    ignoreSigpipe();
    if (argv.empty())
        return {Process(), SystemError(EINVAL)};
    const std::string supervisorPath = supervisorProgram();
    if (supervisorPath.empty())
        return {Process(), SystemError(ENOENT)};
    Pipe output;
    Pipe input;
    SocketPair control;
    std::error_code error = output.open();
    if (!error)
        error = input.open();
    if (!error)
        error = control.open();
    SpawnSetup setup;
    if (!error)
        error = setup.configure({{input.read.Get(), STDIN_FILENO},
                                 {output.write.Get(), STDOUT_FILENO},
                                 {output.write.Get(), STDERR_FILENO},
                                 {control.theirs.Get(), supervisor::ControlFd},
                                 {output.read.Get(), supervisor::HeldOutputFd}});
    if (error)
        return {Process(), error};

    // The supervisor receives orphanedFile as its first argument, as an empty text when none is
    // given, then the command's argv.
    std::vector<char*> args{const_cast<char*>(supervisorPath.c_str()),
                            const_cast<char*>(orphanedFile.c_str())};
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    pid_t supervisorPid = -1;
    error = SystemError(
        posix_spawn(&supervisorPid, args[0], setup.actions(), setup.attr(), args.data(), environ));
    if (error)
        return {Process(), error};

    Process process;
    process.supervisor_ = supervisorPid;
    process.control_ = control.ours.Release();
    // Our copies of the child's ends are closed so that Read sees end of output once every writer
    // in the job has closed, and so that the socket reports the supervisor's end.
    control.theirs.Reset();
    input.read.Reset();
    output.write.Reset();
    supervisor::Message message;
    // Blocks until the supervisor reports the start.
    const int got = supervisor::Receive(process.control_, message, true);
    if (got == 1 && message.kind == supervisor::Kind::Started) {
        process.pid_ = message.value;
        process.output_ = output.read.Release();
        process.input_ = input.write.Release();
        return {std::move(process), std::error_code()};
    }
    // The supervisor ends at once when the command cannot be started.
    closeFd(process.control_);
    waitForExit(std::exchange(process.supervisor_, -1));
    const int reason =
        got == 1 && message.kind == supervisor::Kind::StartFailed ? message.value : ECHILD;
    return {Process(), SystemError(reason)};
}

Process::Process(Process&& other) noexcept
    : supervisor_(std::exchange(other.supervisor_, -1)),
      control_(std::exchange(other.control_, -1)), pid_(std::exchange(other.pid_, -1)),
      output_(std::exchange(other.output_, -1)), input_(std::exchange(other.input_, -1)),
      ended_(std::exchange(other.ended_, false)), status_(std::exchange(other.status_, 0)),
      othersRun_(std::exchange(other.othersRun_, false)), over_(std::exchange(other.over_, false)) {
}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        // Whatever job this object held is given up first, as in the destructor.
        release();
        supervisor_ = std::exchange(other.supervisor_, -1);
        control_ = std::exchange(other.control_, -1);
        pid_ = std::exchange(other.pid_, -1);
        output_ = std::exchange(other.output_, -1);
        input_ = std::exchange(other.input_, -1);
        ended_ = std::exchange(other.ended_, false);
        status_ = std::exchange(other.status_, 0);
        othersRun_ = std::exchange(other.othersRun_, false);
        over_ = std::exchange(other.over_, false);
    }
    return *this;
}

Process::~Process() {
    release();
}

// Clearing pid_ makes Running false; a supervisor still held is handed to ReapWhenEnded together
// with the socket, otherwise the socket is closed here.
void Process::release() noexcept {
    closeFd(output_);
    closeFd(input_);
    if (supervisor_ > 0)
        ReapWhenEnded(std::exchange(supervisor_, -1), UniqueFd(std::exchange(control_, -1)));
    closeFd(control_);
    pid_ = -1;
}

// True for each message taken in; false without marking over_ when nothing is waiting on a
// non-blocking receive.
bool Process::hear(bool wait) {
    if (control_ < 0) {
        over_ = true;
        return false;
    }
    supervisor::Message message;
    const int got = supervisor::Receive(control_, message, wait);
    if (got < 0 && errno == EAGAIN)
        return false;
    if (got <= 0) {
        // The supervisor closes its end only by ending.
        over_ = true;
        closeFd(control_);
        waitForExit(std::exchange(supervisor_, -1));
        return false;
    }
    if (message.kind == supervisor::Kind::CommandEnded) {
        ended_ = true;
        status_ = static_cast<std::uint32_t>(message.value);
        othersRun_ = message.extra != 0;
    }
    return true;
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

size_t Process::OutputReady() const {
    int bytes = 0;
    // A failing ioctl or a closed output reads as nothing ready.
    if (output_ < 0 || ::ioctl(output_, FIONREAD, &bytes) != 0 || bytes < 0)
        return 0;
    return static_cast<size_t>(bytes);
}

bool Process::AwaitOutput(int watched) {
    pollfd fds[2] = {{watched, POLLIN, 0}, {output_, POLLIN, 0}};
    // A failing poll leaves the answer to the read that follows.
    return firstReady(fds, 2) != 0;
}

bool Process::AwaitOutputOrEnd(int watched) {
    for (;;) {
        if (ended_ || over_)
            return true;
        pollfd fds[3] = {{watched, POLLIN, 0}, {output_, POLLIN, 0}, {control_, POLLIN, 0}};
        const int ready = firstReady(fds, 3);
        if (ready == 0)
            return false;
        // Index 2 is the socket: its message is taken in and the loop checks ended_ and over_
        // again; a failing poll (-1) also returns true.
        if (ready != 2)
            return true;
        hear(false);
    }
}

bool Process::AwaitEnd(int watched) {
    while (!ended_ && !over_) {
        // The socket is listed first so that the command's end wins over the watched descriptor.
        pollfd fds[2] = {{control_, POLLIN, 0}, {watched, POLLIN, 0}};
        const int ready = firstReady(fds, 2);
        if (ready == 1)
            return false;
        if (ready < 0)
            return true; // a failing poll leaves the answer to the wait that follows
        hear(false);
    }
    return true;
}

bool Process::Ended() {
    // Every pending message is taken in before the answer is given.
    while (hear(false)) {
    }
    return ended_ || over_;
}

std::error_code Process::SignalGroup(int signal) {
    if (pid_ <= 0)
        return SystemError(ESRCH);
    // The negative pid names the process group, which may outlive the command.
    return ::kill(-pid_, signal) == 0 ? std::error_code() : LastSystemError();
}

std::error_code Process::Signal(int signal) {
    // The supervisor reaps the command as soon as it ends, after which its id may pass on.
    if (pid_ <= 0 || Ended())
        return SystemError(ESRCH);
    return ::kill(pid_, signal) == 0 ? std::error_code() : LastSystemError();
}

std::pair<std::uint32_t, std::error_code> Process::Wait() {
    if (pid_ <= 0)
        return {0, SystemError(ECHILD)};
    // Blocks on one message at a time until CommandEnded or the supervisor's end.
    while (!ended_ && !over_)
        hear(true);
    // The pid is cleared even on failure, so a second Wait gives ECHILD.
    pid_ = -1;
    if (!ended_)
        return {0, SystemError(ECHILD)};
    return {status_, std::error_code()};
}

bool Process::OthersRunning() {
    while (hear(false)) {
    }
    // othersRun_ is the supervisor's report at the command's end; once the supervisor has gone, no
    // process of the job remains.
    return ended_ && othersRun_ && !over_;
}

bool Process::AwaitJobEnd(int watched) {
    // The job ends only when the supervisor closes its socket, so over_ is the sign.
    while (!over_ && control_ >= 0) {
        pollfd fds[2] = {{control_, POLLIN, 0}, {watched, POLLIN, 0}};
        const int ready = firstReady(fds, 2);
        if (ready == 1)
            return false;
        if (ready < 0)
            return true;
        hear(false);
    }
    return true;
}

void Process::ReapInBackground() noexcept {
    release();
}

std::error_code Process::StopJob(int jobSignal, int commandSignal,
                                 std::chrono::milliseconds grace) {
    if (supervisor_ <= 0)
        return over_ ? std::error_code() : SystemError(ESRCH);
    // Negative grace becomes 0 and anything above INT32_MAX milliseconds is capped.
    const auto graceMs = static_cast<std::int32_t>(
        std::clamp<std::chrono::milliseconds::rep>(grace.count(), 0, INT32_MAX));
    if (!supervisor::Send(control_, {supervisor::Kind::Stop, jobSignal, commandSignal, graceMs})) {
        // A send can fail because the supervisor has just ended: draining the socket tells whether
        // the job is over, which counts as success.
        while (hear(false)) {
        }
        if (!over_)
            return SystemError(EPIPE);
        pid_ = -1;
        return {};
    }
    // The pipes are dropped at once; ReapStoppedJob keeps the supervisor so that AwaitStoppedJobs
    // can wait for it.
    closeFd(input_);
    closeFd(output_);
    pid_ = -1;
    ReapStoppedJob(std::exchange(supervisor_, -1), UniqueFd(std::exchange(control_, -1)), grace);
    return {};
}

void Process::AwaitStoppedJobs(const std::function<bool()>& killNow) noexcept {
    ::AwaitStoppedJobs(killNow);
}
