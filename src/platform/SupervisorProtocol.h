#pragma once

#include <cerrno>
#include <cstdint>
#include <sys/socket.h>
#include <sys/types.h>

// What the program and a job's supervisor say to each other, over a socket pair that only the
// two hold: one record a message, so that neither ever reads half of one. The supervisor has
// the job's standard input as 0, its output as 1 and 2, its end of the pair as 3 and the read
// end of the job's output as 4; its arguments are the job's command.
namespace supervisor {

inline constexpr int ControlFd = 3;
inline constexpr int HeldOutputFd = 4;

enum class Kind : std::int32_t {
    // From the supervisor.
    Started = 1,      // value: the pid of the command, which leads a process group of its own
    StartFailed = 2,  // value: the error number
    CommandEnded = 3, // value: its exit status, or 128 + the signal; extra: 1 when others run
    // From the program.
    Stop = 10,    // value: the signal for every process, extra: the one for its interpreters,
                  // grace: milliseconds until whatever runs is killed
    KillNow = 11, // whatever of the job runs is killed, now and at every look after
};

struct Message {
    Kind kind{};
    std::int32_t value = 0;
    std::int32_t extra = 0;
    std::int32_t grace = 0;
};

// Whole messages or nothing; EINTR is retried. False once the peer has gone.
inline bool Send(int fd, const Message& message) {
    for (;;) {
        const ssize_t n = ::send(fd, &message, sizeof message, MSG_NOSIGNAL);
        if (n == static_cast<ssize_t>(sizeof message))
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        return false;
    }
}

// 1 with a message, 0 at the peer's end, -1 on an error (EAGAIN on a non-blocking socket that
// holds none).
inline int Receive(int fd, Message& message, bool wait) {
    for (;;) {
        const ssize_t n = ::recv(fd, &message, sizeof message, wait ? 0 : MSG_DONTWAIT);
        if (n == static_cast<ssize_t>(sizeof message))
            return 1;
        if (n == 0)
            return 0;
        if (n < 0 && errno == EINTR)
            continue;
        if (n > 0)
            errno = EPROTO;
        return -1;
    }
}

} // namespace supervisor
