#include "platform/ProcessGroups.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// /proc/<pid>/stat in one read, as the system makes it; "" once the process has gone.
std::string statText(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string text;
    char buffer[1024];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return text;
}

// Reads the next blank-separated number; false at the end of the text.
bool nextNumber(const char*& at, unsigned long long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtoull(at, &end, 10);
    if (end == at || errno != 0)
        return false;
    at = end;
    return true;
}

} // namespace

// The command name may hold blanks and parentheses, so the fields start after its last ')'.
// Fields of proc(5) that are signed (the terminal's group, the nice value) read as large
// numbers here, which harms none of the fields taken.
bool ReadProcessEntry(pid_t pid, ProcessEntry& entry) {
    const std::string stat = statText(pid);
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos || nameEnd + 3 > stat.size())
        return false;
    const char* at = stat.c_str() + nameEnd + 3;
    // Indexed by the field's number in proc(5); the state is field 3.
    unsigned long long fields[49] = {};
    int last = 3;
    while (last < 48 && nextNumber(at, fields[last + 1]))
        ++last;
    // Older systems end the line before the arguments' start.
    if (last < 22)
        return false;
    entry.pid = pid;
    entry.parent = static_cast<pid_t>(fields[4]);
    entry.group = static_cast<pid_t>(fields[5]);
    entry.state = stat[nameEnd + 2];
    entry.startTime = fields[22];
    entry.argStart = fields[48];
    return true;
}

bool ForEachProcess(const std::function<void(const ProcessEntry&)>& visit) {
    const std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
    if (!proc)
        return false;
    while (const dirent* item = ::readdir(proc.get())) {
        char* end = nullptr;
        const long pid = std::strtol(item->d_name, &end, 10);
        ProcessEntry entry;
        if (pid > 0 && *end == '\0' && ReadProcessEntry(static_cast<pid_t>(pid), entry))
            visit(entry);
    }
    return true;
}

std::string ProcessProgram(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/exe";
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

std::vector<pid_t> ChildProcessGroups() {
    const pid_t self = ::getpid();
    std::vector<pid_t> groups;
    ForEachProcess([&](const ProcessEntry& entry) {
        if (entry.parent == self && entry.group == entry.pid)
            groups.push_back(entry.pid);
    });
    return groups;
}

bool AnyGroupAlive(const std::vector<pid_t>& groups) {
    bool alive = false;
    ForEachProcess([&](const ProcessEntry& entry) {
        alive = alive || (!Ended(entry) &&
                          std::find(groups.begin(), groups.end(), entry.group) != groups.end());
    });
    return alive;
}
