#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

// Processes of the group that still run (zombies of other parents do not count), and of those
// the ones whose command name is `name` when one is given.
inline int LiveProcessesInGroup(pid_t group, const std::string& name = "") {
    int live = 0;
    DIR* dir = ::opendir("/proc");
    for (dirent* entry; dir && (entry = ::readdir(dir));) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const std::string line = ProcFileText(std::string("/proc/") + entry->d_name + "/stat");
        const size_t open = line.find('(');
        const size_t paren = line.rfind(')');
        if (open == std::string::npos || paren == std::string::npos)
            continue;
        if (!name.empty() && line.compare(open + 1, paren - open - 1, name) != 0)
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

// The process groups that this process's children lead, or their children (the commands that
// the jobs' supervisors start). A look at every process of the system, which only a test may
// afford.
inline std::vector<pid_t> ChildProcessGroups() {
    struct Seen {
        long pid, ppid, pgrp;
    };
    std::vector<Seen> all;
    DIR* dir = ::opendir("/proc");
    for (dirent* entry; dir && (entry = ::readdir(dir));) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const std::string line = ProcFileText(std::string("/proc/") + entry->d_name + "/stat");
        const size_t paren = line.rfind(')');
        char state = 0;
        long ppid = 0;
        long pgrp = 0;
        if (paren != std::string::npos &&
            std::sscanf(line.c_str() + paren + 1, " %c %ld %ld", &state, &ppid, &pgrp) == 3)
            all.push_back({std::atol(entry->d_name), ppid, pgrp});
    }
    if (dir)
        ::closedir(dir);
    const auto ours = [&](long ppid) {
        if (ppid == ::getpid())
            return true;
        for (const Seen& process : all)
            if (process.pid == ppid && process.ppid == ::getpid())
                return true;
        return false;
    };
    std::vector<pid_t> groups;
    for (const Seen& process : all)
        if (process.pgrp == process.pid && ours(process.ppid))
            groups.push_back(static_cast<pid_t>(process.pgrp));
    return groups;
}

// The running processes (zombies left out) whose command line is exactly "sleep <seconds>".
inline std::vector<pid_t> SleepsRunning(const std::string& seconds) {
    const std::string wanted = "sleep" + std::string(1, '\0') + seconds + std::string(1, '\0');
    std::vector<pid_t> running;
    DIR* dir = ::opendir("/proc");
    for (dirent* entry; dir && (entry = ::readdir(dir));) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const std::string proc = std::string("/proc/") + entry->d_name;
        const std::string stat = ProcFileText(proc + "/stat");
        const size_t paren = stat.rfind(')');
        if (paren == std::string::npos || paren + 2 >= stat.size() || stat[paren + 2] == 'Z')
            continue;
        if (ProcFileText(proc + "/cmdline") == wanted)
            running.push_back(static_cast<pid_t>(std::atol(entry->d_name)));
    }
    if (dir)
        ::closedir(dir);
    return running;
}

// Waits until the condition holds, at most timeout; whether it held.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Waits up to about two seconds for the group to end.
inline bool GroupEnds(pid_t group) {
    return WaitUntil([&] { return LiveProcessesInGroup(group) == 0; },
                     std::chrono::milliseconds(2000));
}

} // namespace testsupport
