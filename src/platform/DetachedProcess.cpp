#include "DetachedProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Closes the descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// Everything the two forked processes use is made before the first fork: after a fork in a
// process with threads only async-signal-safe calls are allowed until exec.
struct Launch {
    std::vector<char*> args;
    int nullInput = -1;
    int errorPipe = -1;
    int highestFd = 1024;
};

[[noreturn]] void reportAndExit(int errorPipe, int error) {
    // Nothing can be done about a short write: the parent then reads end of file too early and
    // reports success, which is what a vanished child would look like anyway.
    [[maybe_unused]] const ssize_t written = ::write(errorPipe, &error, sizeof error);
    ::_exit(127);
}

// Marks every descriptor from 3 up close-on-exec (the error pipe already is), so that the
// program keeps only its three standard ones.
void closeOthersOnExec(int highestFd) {
    if (::close_range(3u, ~0u, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    for (int fd = 3; fd <= highestFd; ++fd)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

[[noreturn]] void execProgram(const Launch& launch) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &action, nullptr);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (::dup2(launch.nullInput, STDIN_FILENO) < 0)
        reportAndExit(launch.errorPipe, errno);
    closeOthersOnExec(launch.highestFd);
    ::execve(launch.args[0], launch.args.data(), environ);
    reportAndExit(launch.errorPipe, errno);
}

// The intermediate process: a new session, then the program's process, then its own end.
[[noreturn]] void runIntermediate(const Launch& launch) {
    ::setsid();
    const pid_t program = ::fork();
    if (program < 0)
        reportAndExit(launch.errorPipe, errno);
    if (program == 0)
        execProgram(launch);
    ::_exit(0);
}

int waitForIntermediate(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

// 0 when the pipe closed without a word (the program was executed), else the reported errno.
int readReportedError(int errorPipe) {
    int error = 0;
    ssize_t n;
    while ((n = ::read(errorPipe, &error, sizeof error)) < 0 && errno == EINTR) {
    }
    return n == static_cast<ssize_t>(sizeof error) ? error : 0;
}

int highestDescriptor() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur > 65536)
        return 65535;
    return static_cast<int>(limit.rlim_cur) - 1;
}

} // namespace

int StartDetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty())
        return EINVAL;
    Launch launch;
    for (const std::string& arg : argv)
        launch.args.push_back(const_cast<char*>(arg.c_str()));
    launch.args.push_back(nullptr);
    launch.highestFd = highestDescriptor();

    Descriptor nullInput(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (nullInput.get() < 0)
        return errno;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return errno;
    Descriptor errorRead(fds[0]);
    Descriptor errorWrite(fds[1]);
    launch.nullInput = nullInput.get();
    launch.errorPipe = errorWrite.get();

    const pid_t intermediate = ::fork();
    if (intermediate < 0)
        return errno;
    if (intermediate == 0)
        runIntermediate(launch);
    errorWrite.reset();
    const int waited = waitForIntermediate(intermediate);
    // The program's end of the pipe closes when it is executed, or carries the reason it was not.
    const int reported = readReportedError(errorRead.get());
    return reported != 0 ? reported : waited;
}
