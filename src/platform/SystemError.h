#pragma once

#include <cerrno>
#include <system_error>

// The error convention of the platform and engine code: a failed system call comes back as a
// std::error_code (alone, or paired with the call's value), never as an errno value, a -1 or an
// exception.

// An error number of the system, as errno holds it or as a call such as posix_spawn returns it.
inline std::error_code SystemError(int number) {
    return {number, std::system_category()};
}

// The error of the system call that has just failed.
inline std::error_code LastSystemError() {
    return SystemError(errno);
}
