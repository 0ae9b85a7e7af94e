/*
 * Backs the stop request with a non-blocking pipe whose read end a wait can watch. Set writes one
 * byte under the mutex, so the read end stays readable until Clear empties it. set_ guards both
 * calls, so the pipe never holds more than one byte.
 */
#include "platform/StopRequest.h"

#include <fcntl.h>
#include <unistd.h>

StopRequest::StopRequest() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        read_ = fds[0];
        write_ = fds[1];
    }
}

StopRequest::~StopRequest() {
    for (const int fd : {read_, write_})
        if (fd >= 0)
            ::close(fd);
}

void StopRequest::Set() noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (set_)
        return;
    set_ = true;
    // One byte makes the descriptor readable; it stays in the pipe until the request is cleared.
    const char byte = 1;
    if (write_ >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(write_, &byte, 1);
    }
}

void StopRequest::Clear() noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!set_)
        return;
    set_ = false;
    char buffer[16];
    // Non-blocking reads stop at an empty pipe instead of hanging.
    while (read_ >= 0 && ::read(read_, buffer, sizeof buffer) > 0) {
    }
}

bool StopRequest::IsSet() const noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    return set_;
}
