#include "platform/ProcessGroups.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

struct TProcessEntry {
    pid_t Pid = 0;
    pid_t Parent = 0;
    pid_t Group = 0;
    char State = 0;
};

// The fields after the command name of /proc/<pid>/stat; the name itself may hold blanks and
// parentheses, so the fields start after its last ')'.
bool ReadEntry(pid_t pid, TProcessEntry& entry) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) {
        return false;
    }
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) {
        return false;
    }
    std::istringstream fields(stat.substr(nameEnd + 1));
    char state = 0;
    long parent = 0;
    long group = 0;
    if (!(fields >> state >> parent >> group)) {
        return false;
    }
    entry = {pid, static_cast<pid_t>(parent), static_cast<pid_t>(group), state};
    return true;
}

template <typename F> void ForEachProcess(F visit) {
    const std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
    if (!proc) {
        return;
    }
    while (const dirent* item = ::readdir(proc.get())) {
        char* end = nullptr;
        const long pid = std::strtol(item->d_name, &end, 10);
        TProcessEntry entry;
        if (pid > 0 && *end == '\0' && ReadEntry(static_cast<pid_t>(pid), entry)) {
            visit(entry);
        }
    }
}

} // namespace

std::vector<pid_t> ChildProcessGroups() {
    const pid_t self = ::getpid();
    std::vector<pid_t> groups;
    ForEachProcess([&](const TProcessEntry& entry) {
        if (entry.Parent == self && entry.Group == entry.Pid) {
            groups.push_back(entry.Pid);
        }
    });
    return groups;
}

bool AnyGroupAlive(const std::vector<pid_t>& groups) {
    bool alive = false;
    // An ended process that waits to be reaped runs nothing any more.
    ForEachProcess([&](const TProcessEntry& entry) {
        alive = alive || (entry.State != 'Z' &&
                          std::find(groups.begin(), groups.end(), entry.Group) != groups.end());
    });
    return alive;
}

void SignalGroups(const std::vector<pid_t>& groups, int signal) {
    for (const pid_t group : groups) {
        if (group > 1) {
            ::kill(-group, signal);
        }
    }
}

bool WaitForGroupsToEnd(const std::vector<pid_t>& groups, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (AnyGroupAlive(groups)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
