#pragma once

#include <chrono>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <thread>

namespace testsupport {

// Processes of the group that still run (zombies of other parents do not count).
inline int LiveProcessesInGroup(pid_t group) {
    int live = 0;
    DIR* dir = ::opendir("/proc");
    for (dirent* entry; dir && (entry = ::readdir(dir));) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        std::getline(stat, line);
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
