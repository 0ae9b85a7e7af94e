#pragma once

#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

// The text of a file under /proc, or "" once its process has gone (a read then fails with
// ESRCH, which a stream would raise as an exception).
inline std::string ProcFileText(const std::string& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return text;
}

// Processes of the group that still run (zombies of other parents do not count).
inline int LiveProcessesInGroup(pid_t group) {
    int live = 0;
    DIR* dir = ::opendir("/proc");
    for (dirent* entry; dir && (entry = ::readdir(dir));) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const std::string line = ProcFileText(std::string("/proc/") + entry->d_name + "/stat");
        const size_t paren = line.rfind(')');
        if (paren == std::string::npos)
            continue;
        char state = 0;
        long ppid = 0;
        long pgrp = 0;
        if (std::sscanf(line.c_str() + paren + 1, " %c %ld %ld", &state, &ppid, &pgrp) == 3 &&
            pgrp == group && (state != 'Z' || ppid == ::getpid()))
            ++live;
    }
    if (dir)
        ::closedir(dir);
    return live;
}

// Waits up to about two seconds for the group to end.
inline bool GroupEnds(pid_t group) {
    for (int i = 0; i < 200; ++i) {
        if (LiveProcessesInGroup(group) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace testsupport
