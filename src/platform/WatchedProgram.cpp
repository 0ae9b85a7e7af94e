/*
 * Starts a desktop program with posix_spawn and watches it without blocking. SpawnSettings gathers
 * the file actions and attributes for one spawn and destroys them when Start returns; Start then
 * pairs the pid with a process descriptor. Ended polls waitpid with WNOHANG and keeps the first
 * status. release closes the descriptor and passes any child not yet reaped to ReapWhenEnded.
 * Moves carry pid, descriptor and status across and leave the source empty.
 */
#include "platform/WatchedProgram.h"

#include "platform/ChildReaper.h"
#include "platform/ProcessDescriptor.h"
#include "platform/SpawnSignals.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The spawn's settings, released on every way out.
class SpawnSettings {
public:
    SpawnSettings() {
        ::posix_spawn_file_actions_init(&actions_);
        ::posix_spawnattr_init(&attributes_);
    }
    ~SpawnSettings() {
        ::posix_spawnattr_destroy(&attributes_);
        ::posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    int Prepare() {
        // The child's 0, 1 and 2 are opened on the null device in the child itself, before the
        // program runs.
        for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            const int mode = fd == STDIN_FILENO ? O_RDONLY : O_WRONLY;
            if (const int error =
                    ::posix_spawn_file_actions_addopen(&actions_, fd, "/dev/null", mode, 0))
                return error;
        }
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
        // On glibc 2.34 and later every descriptor from 3 up is closed in the child; elsewhere
        // this step is skipped.
        if (const int error = ::posix_spawn_file_actions_addclosefrom_np(&actions_, 3))
            return error;
#endif
        return SetDefaultSignals(attributes_, POSIX_SPAWN_SETSID);
    }

    int Spawn(pid_t& pid, const std::vector<std::string>& argv) {
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        return ::posix_spawn(&pid, args[0], &actions_, &attributes_, args.data(), environ);
    }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

} // namespace

std::pair<WatchedProgram, std::error_code>
WatchedProgram::Start(const std::vector<std::string>& argv) {
    if (argv.empty())
        return {WatchedProgram(), SystemError(EINVAL)};
    SpawnSettings settings;
    if (const int error = settings.Prepare())
        return {WatchedProgram(), SystemError(error)};
    pid_t pid = -1;
    if (const int error = settings.Spawn(pid, argv))
        return {WatchedProgram(), SystemError(error)};
    WatchedProgram program;
    program.pid_ = pid;
    // This is -1 when no process descriptor can be had; the program still counts as started.
    program.endDescriptor_ = OpenProcessDescriptor(pid);
    return {std::move(program), std::error_code()};
}

WatchedProgram::WatchedProgram(WatchedProgram&& other) noexcept
    : pid_(other.pid_), endDescriptor_(other.endDescriptor_), status_(other.status_) {
    other.pid_ = -1;
    other.endDescriptor_ = -1;
}

WatchedProgram& WatchedProgram::operator=(WatchedProgram&& other) noexcept {
    if (this != &other) {
        // Whatever this object watched is closed and handed to the reaper before it takes over the
        // other's.
        release();
        pid_ = other.pid_;
        endDescriptor_ = other.endDescriptor_;
        status_ = other.status_;
        other.pid_ = -1;
        other.endDescriptor_ = -1;
    }
    return *this;
}

WatchedProgram::~WatchedProgram() {
    release();
}

void WatchedProgram::release() noexcept {
    if (endDescriptor_ >= 0)
        ::close(endDescriptor_);
    endDescriptor_ = -1;
    // A positive pid means Ended has not reaped the child yet, so ReapWhenEnded collects it later.
    if (pid_ > 0)
        ReapWhenEnded(pid_);
    pid_ = -1;
}

std::optional<int> WatchedProgram::Ended() {
    // Once an answer is kept, pid_ is -1 and later calls return it without calling waitpid again;
    // an empty object gives empty.
    if (pid_ <= 0)
        return status_;
    int status = 0;
    pid_t done = -1;
    while ((done = ::waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (done == 0)
        return std::nullopt;
    // Any failure other than EINTR ends the watch with -1; exit(3) gives 3, and SIGTERM (15) gives
    // 143.
    if (done < 0)
        status_ = -1;
    else
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // The descriptor stays open until the WatchedProgram goes: whoever watches it lets go first.
    pid_ = -1;
    return status_;
}
