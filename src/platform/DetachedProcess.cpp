#include "DetachedProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

class DetachedSpawn {
public:
    DetachedSpawn() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attr_);
    }
    ~DetachedSpawn() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attr_);
    }
    DetachedSpawn(const DetachedSpawn&) = delete;
    DetachedSpawn& operator=(const DetachedSpawn&) = delete;

    int configure() {
        int rc =
            posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // Descriptors that others opened without close-on-exec must not leak into the program.
        if (rc == 0)
            rc = posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
        if (rc == 0)
            rc = configureAttributes();
        return rc;
    }

    int spawn(const std::vector<std::string>& argv, pid_t& pid) {
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        return posix_spawn(&pid, args[0], &actions_, &attr_, args.data(), environ);
    }

private:
    // Ignored signals survive exec, so every one goes back to its default; a session of its own
    // keeps a Ctrl+C in our terminal, or our end, from reaching it.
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
            rc = posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF |
                                                      POSIX_SPAWN_SETSIGMASK);
        return rc;
    }

    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attr_;
};

void reapWhenItEnds(pid_t pid) {
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

} // namespace

int StartDetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty())
        return EINVAL;
    DetachedSpawn setup;
    int error = setup.configure();
    pid_t pid = -1;
    if (error == 0)
        error = setup.spawn(argv, pid);
    if (error != 0)
        return error;
    try {
        reapWhenItEnds(pid);
    } catch (const std::system_error&) {
        // Without a thread to wait for it, it stays a zombie from its end until ours; it runs.
    }
    return 0;
}
