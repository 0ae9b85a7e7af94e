#pragma once

#include <cerrno>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

// A descriptor of the process with the id (a pidfd): readable once the process has ended, and a
// signal sent through it reaches that process and no other, even after its id has passed to
// another one. -1, with errno set, where none can be had: ENOSYS on a kernel without the call,
// EPERM under a filter that refuses it, EMFILE with no descriptor left, ESRCH for no such
// process.
inline int OpenProcessDescriptor(pid_t pid) noexcept {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}
