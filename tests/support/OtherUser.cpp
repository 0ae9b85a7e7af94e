/*
 * Finds a user and group id with no account and runs code in a forked child that has taken them,
 * returning the child's exit status.
 */
#include "OtherUser.h"

#include <cerrno>
#include <cstdio>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

std::optional<OtherUser> FindOtherUser() {
    if (::geteuid() != 0)
        return std::nullopt;
    for (uid_t id = 47000; id < 48000; ++id)
        if (::getpwuid(id) == nullptr && ::getgrgid(static_cast<gid_t>(id)) == nullptr)
            return OtherUser{id, static_cast<gid_t>(id)};
    return std::nullopt;
}

int RunAsUser(const OtherUser& user, const std::function<int()>& body) {
    // Flushes before fork and again before _exit, which skips stdio's flush, so buffered output is
    // neither printed twice nor lost.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // Groups and group ids are dropped first, while the child is still root; after setresuid
        // it could no longer change them.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(user.gid, user.gid, user.gid) != 0 ||
            ::setresuid(user.uid, user.uid, user.uid) != 0)
            ::_exit(SwitchFailed);
        const int result = body();
        std::fflush(nullptr);
        ::_exit(result);
    }
    int status = 0;
    pid_t done;
    while ((done = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (done != pid)
        return -1;
    // A child killed by a signal gives 128 plus the signal number, like a shell.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace testsupport
