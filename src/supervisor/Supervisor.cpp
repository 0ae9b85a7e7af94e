#include "supervisor/Supervisor.h"

#include "platform/JobSignaller.h"
#include "platform/SpawnSignals.h"
#include "platform/SupervisorProtocol.h"
#include "platform/UniqueFd.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using supervisor::Kind;
using supervisor::Message;

// How often a job in its grace is looked at, for the processes that come into it: a process
// forked in the instant of the stop gets its signal this late.
constexpr std::chrono::milliseconds LookTime{20};
// The grace of a job whose program has gone without a word: the program's own default.
constexpr std::chrono::milliseconds OrphanedGrace{5000};

// Signals that reach the whole foreground group of a terminal, or that a session's end sends:
// the program hears them itself and says what to do, so they must not end the supervisor first
// and leave the job to the system.
constexpr int TerminalSignals[] = {SIGINT,  SIGQUIT, SIGHUP,  SIGTERM,
                                   SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE};

void ignoreTerminalSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (const int signal : TerminalSignals)
        ::sigaction(signal, &ignore, nullptr);
}

// SIGCHLD as a descriptor, so that the job's end is an event the loop waits for.
UniqueFd childSignals() {
    sigset_t child;
    sigemptyset(&child);
    sigaddset(&child, SIGCHLD);
    ::sigprocmask(SIG_BLOCK, &child, nullptr);
    return UniqueFd(::signalfd(-1, &child, SFD_CLOEXEC | SFD_NONBLOCK));
}

// The command gets every signal at its default and none blocked (ignored ones would survive its
// start), in a group of its own that the stop can address where no process table is kept, and
// only the job's three descriptors.
int startCommand(char** argv, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attr);
    int rc = ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    if (rc == 0)
        rc = ::posix_spawnattr_setpgroup(&attr, 0);
    if (rc == 0)
        rc = SetDefaultSignals(attr, POSIX_SPAWN_SETPGROUP);
    if (rc == 0)
        rc = ::posix_spawn(&pid, argv[0], &actions, &attr, argv, environ);
    ::posix_spawnattr_destroy(&attr);
    ::posix_spawn_file_actions_destroy(&actions);
    return rc;
}

// The job's input and output are the command's alone from now on: the output ends when the
// job's processes have closed it, whatever the supervisor does.
void leaveTheJobsDescriptors() {
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        if (null >= 0 && null != fd)
            ::dup2(null, fd);
    if (null > STDERR_FILENO)
        ::close(null);
}

int exitStatus(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 0;
}

class Supervisor {
public:
    Supervisor(UniqueFd control, UniqueFd heldOutput, const char* orphanedFile)
        : control_(std::move(control)), heldOutput_(std::move(heldOutput)),
          childSignals_(childSignals()), orphanedFile_(orphanedFile) {}

    int Run(char** argv) {
        pid_t pid = -1;
        if (const int error = startCommand(argv, pid)) {
            tell({Kind::StartFailed, error});
            return 0;
        }
        command_ = pid;
        group_ = pid;
        // The spawn has returned once the command runs its program: the interpreter of the job,
        // known by it also after the command itself has ended.
        interpreter_ = ProgramOf(pid);
        leaveTheJobsDescriptors();
        tell({Kind::Started, pid});
        while (!over_) {
            wait();
            reap();
            if (stopping_)
                look();
        }
        // The program that would have removed it has gone.
        if (orphaned_ && *orphanedFile_ != '\0')
            ::unlink(orphanedFile_);
        return 0;
    }

private:
    void tell(const Message& message) {
        if (control_)
            supervisor::Send(control_.Get(), message);
    }

    void wait() {
        std::vector<pollfd> fds;
        if (childSignals_)
            fds.push_back({childSignals_.Get(), POLLIN, 0});
        if (control_)
            fds.push_back({control_.Get(), POLLIN, 0});
        if (stopping_ && heldOutput_)
            fds.push_back({heldOutput_.Get(), POLLIN, 0});
        // Without a signal descriptor the end is looked for in turns.
        const bool turns = stopping_ || !childSignals_;
        const int timeout = turns ? static_cast<int>(untilNextLook().count()) : -1;
        if (::poll(fds.data(), fds.size(), timeout) <= 0)
            return;
        for (const pollfd& fd : fds) {
            if (fd.revents == 0)
                continue;
            if (fd.fd == childSignals_.Get())
                drainChildSignals();
            else if (fd.fd == control_.Get())
                hear();
            else
                drainOutput();
        }
    }

    std::chrono::milliseconds untilNextLook() const {
        if (!stopping_)
            return LookTime;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(nextLook_ - Clock::now());
        return std::max(std::chrono::milliseconds(0), std::min(left, LookTime));
    }

    void drainChildSignals() {
        signalfd_siginfo info[8];
        while (::read(childSignals_.Get(), info, sizeof info) > 0) {
        }
    }

    // Reads and drops what the job still writes once no one reads it: a tool that finishes its
    // work on a stop writes its last lines, which must neither fail, nor block, nor end it. A
    // bounded amount at a time, so that a tool that prints fast cannot hold the looks.
    void drainOutput() {
        char buffer[16384];
        for (int i = 0; heldOutput_ && i < 64; ++i) {
            const ssize_t n = ::read(heldOutput_.Get(), buffer, sizeof buffer);
            if (n > 0)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                return;
            heldOutput_.Reset();
        }
    }

    void hear() {
        Message message;
        const int got = supervisor::Receive(control_.Get(), message, false);
        if (got < 0 && errno == EAGAIN)
            return;
        if (got <= 0) {
            // The program has gone without a word (it crashed, or was killed outright).
            control_.Reset();
            orphaned_ = true;
            if (!stopping_)
                stop(SIGINT, SIGTERM, OrphanedGrace);
            return;
        }
        if (message.kind == Kind::Stop && !stopping_)
            stop(message.value, message.extra, std::chrono::milliseconds(message.grace));
        else if (message.kind == Kind::KillNow)
            killNow();
    }

    void stop(int signal, int interpreterSignal, std::chrono::milliseconds grace) {
        stopping_ = true;
        killAt_ = Clock::now() + grace;
        if (heldOutput_)
            ::fcntl(heldOutput_.Get(), F_SETFL, ::fcntl(heldOutput_.Get(), F_GETFL) | O_NONBLOCK);
        signaller_.emplace(SystemProcesses(::getpid()), command_, group_, signal, interpreterSignal,
                           interpreter_);
        if (command_ <= 0)
            signaller_->RootEnded();
        nextLook_ = Clock::now();
        look();
    }

    void killNow() {
        if (!stopping_)
            stop(SIGINT, SIGTERM, std::chrono::milliseconds(0));
        killAt_ = Clock::now();
        nextLook_ = Clock::now();
        look();
    }

    // Again at every look after the grace, for a process that a dying one started at the last
    // moment.
    void look() {
        const Clock::time_point now = Clock::now();
        if (now < nextLook_)
            return;
        nextLook_ = now + LookTime;
        drainOutput();
        if (now >= killAt_)
            signaller_->KillAll();
        else
            signaller_->SignalNewcomers();
    }

    // Reaps every child that has ended; the job is over when none is left.
    void reap() {
        for (;;) {
            int status = 0;
            const pid_t done = ::waitpid(-1, &status, WNOHANG);
            if (done > 0) {
                if (done == command_)
                    commandEnded(status);
                continue;
            }
            if (done < 0 && errno == EINTR)
                continue;
            if (done < 0 && errno == ECHILD)
                over_ = true;
            break;
        }
        if (commandStatus_ && !told_) {
            told_ = true;
            tell({Kind::CommandEnded, *commandStatus_, over_ ? 0 : 1});
        }
    }

    void commandEnded(int status) {
        commandStatus_ = exitStatus(status);
        command_ = -1;
        if (signaller_)
            signaller_->RootEnded();
    }

    UniqueFd control_;
    UniqueFd heldOutput_;
    UniqueFd childSignals_;
    pid_t command_ = -1;
    pid_t group_ = -1;
    ProgramIdentity interpreter_;
    std::optional<int> commandStatus_;
    bool told_ = false;
    bool over_ = false;
    bool stopping_ = false;
    Clock::time_point killAt_{};
    Clock::time_point nextLook_{};
    std::optional<JobSignaller> signaller_;
    const char* orphanedFile_;
    bool orphaned_ = false;
};

} // namespace

int RunSupervisor(int argc, char** argv) {
    if (argc < 3)
        return 2;
    ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
    ignoreTerminalSignals();
    for (const int fd : {supervisor::ControlFd, supervisor::HeldOutputFd})
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    Supervisor job(UniqueFd(supervisor::ControlFd), UniqueFd(supervisor::HeldOutputFd), argv[1]);
    return job.Run(argv + 2);
}
