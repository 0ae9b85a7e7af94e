#include "platform/DetachedProcess.h"

#include "platform/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Everything the two forked processes need is made before the first fork: after it, in a copy
// of a process with many threads, only async-signal-safe calls are allowed.
struct Launch {
    std::vector<char*> args;
    int nullDevice = -1;
    int highestFd = 0;
};

void closeFrom(int first, int highest) {
    if (::close_range(static_cast<unsigned>(first), ~0U, 0) == 0)
        return;
    for (int fd = first; fd <= highest; ++fd)
        ::close(fd);
}

[[noreturn]] void execProgram(const Launch& launch) {
    // Ignored signals would stay ignored across exec; handled ones fall back by themselves.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &byDefault, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // The null device for all three, so that nothing of the program reaches our terminal or
    // the log that our own output goes to; dup2 onto itself would keep close-on-exec.
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        const int done =
            launch.nullDevice == fd ? ::fcntl(fd, F_SETFD, 0) : ::dup2(launch.nullDevice, fd);
        if (done < 0)
            ::_exit(127);
    }
    closeFrom(STDERR_FILENO + 1, launch.highestFd);
    ::execv(launch.args[0], launch.args.data());
    ::_exit(127);
}

// The middle process leaves our session and ends as soon as the program's process exists, so
// that process is adopted by the system, which reaps it when it ends, and we wait only for this
// short-lived one. Its exit status is the error
// number of its fork.
[[noreturn]] void runMiddle(const Launch& launch) {
    ::setsid();
    const pid_t program = ::fork();
    if (program == 0)
        execProgram(launch);
    ::_exit(program < 0 ? errno : 0);
}

std::error_code forkMiddle(const Launch& launch) {
    // Blocked so that none of our signal handlers runs in the copies before they reset them.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t middle = ::fork();
    if (middle == 0)
        runMiddle(launch);
    const std::error_code forkError = middle < 0 ? LastSystemError() : std::error_code();
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (forkError)
        return forkError;
    int status = 0;
    pid_t done;
    while ((done = ::waitpid(middle, &status, 0)) < 0 && errno == EINTR) {
    }
    const std::error_code waitError = done < 0 ? LastSystemError() : std::error_code();
    if (waitError)
        return waitError;
    return SystemError(WIFEXITED(status) ? WEXITSTATUS(status) : ECHILD);
}

// Owns the null device opened for the program's standard input, output and error.
class NullInput {
public:
    NullInput() : fd_(::open("/dev/null", O_RDWR | O_CLOEXEC)) {}
    ~NullInput() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    NullInput(const NullInput&) = delete;
    NullInput& operator=(const NullInput&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

} // namespace

std::error_code StartDetached(const std::vector<std::string>& argv) {
    if (argv.empty())
        return SystemError(EINVAL);
    const NullInput input;
    if (input.Fd() < 0)
        return LastSystemError();
    Launch launch;
    for (const std::string& arg : argv)
        launch.args.push_back(const_cast<char*>(arg.c_str()));
    launch.args.push_back(nullptr);
    launch.nullDevice = input.Fd();
    launch.highestFd = static_cast<int>(std::min(::sysconf(_SC_OPEN_MAX), 65536L));
    return forkMiddle(launch);
}
