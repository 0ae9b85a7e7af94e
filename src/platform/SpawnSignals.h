#pragma once

#include <csignal>
#include <spawn.h>

// Ignored signals survive exec, and so do blocked ones: a program that is started gets every
// signal back at its default, with none blocked, whatever its starter ignored (a program started
// under nohup) or blocked. flags are the spawn's other flags. The spawn calls' error number.
inline int SetDefaultSignals(posix_spawnattr_t& attributes, short flags) {
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    sigemptyset(&none);
    int rc = ::posix_spawnattr_setsigdefault(&attributes, &all);
    if (rc == 0)
        rc = ::posix_spawnattr_setsigmask(&attributes, &none);
    if (rc == 0)
        rc = ::posix_spawnattr_setflags(
            &attributes,
            static_cast<short>(flags | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK));
    return rc;
}
