#include "platform/ProcessTree.h"

#include "platform/UniqueFd.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The kernel's flag for a process that has forked but not started a program since.
constexpr unsigned long ForkedWithoutExec = 0x40;

// A file under /proc in one read per buffer, as the system makes it; "" once the process has
// gone (the read then fails with ESRCH).
std::string procText(const std::string& path) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return {};
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd.Get(), buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    return text;
}

std::string procPath(pid_t pid, const char* file) {
    return "/proc/" + std::to_string(pid) + "/" + file;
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

// The numeric names in a /proc folder (processes or threads), each read by visit.
template <typename Visit> bool forEachNumber(const std::string& folder, Visit visit) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return false;
    while (const dirent* item = ::readdir(dir.get())) {
        char* end = nullptr;
        const long number = std::strtol(item->d_name, &end, 10);
        if (number > 0 && *end == '\0')
            visit(static_cast<pid_t>(number));
    }
    return true;
}

int threadCount(pid_t pid) {
    int count = 0;
    forEachNumber(procPath(pid, "task"), [&](pid_t) { ++count; });
    return count;
}

} // namespace

// The command name may hold blanks and parentheses, so the fields start after its last ')'.
// Fields of proc(5) that are signed (the terminal's group, the nice value) read as large
// numbers here, which harms none of the fields taken.
bool ReadProcessStat(pid_t pid, ProcessStat& stat) {
    const std::string text = procText(procPath(pid, "stat"));
    const size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos || nameEnd + 3 > text.size())
        return false;
    const char* at = text.c_str() + nameEnd + 3;
    // Indexed by the field's number in proc(5); the state is field 3.
    unsigned long long fields[49] = {};
    int last = 3;
    while (last < 48 && nextNumber(at, fields[last + 1]))
        ++last;
    // Older systems end the line before the arguments' start.
    if (last < 22)
        return false;
    stat.pid = pid;
    stat.parent = static_cast<pid_t>(fields[4]);
    stat.group = static_cast<pid_t>(fields[5]);
    stat.state = text[nameEnd + 2];
    stat.flags = static_cast<unsigned long>(fields[9]);
    stat.startTime = fields[22];
    stat.argStart = fields[48];
    stat.ignored = fields[33];
    stat.caught = fields[34];
    return true;
}

bool ProcessRuns(const ProcessStat& stat) {
    if (stat.state == 'X')
        return false;
    return stat.state != 'Z' || threadCount(stat.pid) > 1;
}

bool IsForkCopy(const ProcessStat& stat) {
    return (stat.flags & ForkedWithoutExec) != 0;
}

bool HandlesSignal(const ProcessStat& stat, int signal) {
    const unsigned long long bit = 1ULL << (signal - 1);
    return ((stat.ignored | stat.caught) & bit) != 0;
}

std::vector<pid_t> ChildrenOf(pid_t pid) {
    std::vector<pid_t> children;
    const std::string tasks = procPath(pid, "task");
    forEachNumber(tasks, [&](pid_t thread) {
        const std::string list = procText(tasks + "/" + std::to_string(thread) + "/children");
        const char* at = list.c_str();
        for (unsigned long long child; nextNumber(at, child);)
            children.push_back(static_cast<pid_t>(child));
    });
    return children;
}

bool GroupRuns(pid_t group) {
    return ::kill(-group, 0) == 0 || errno == EPERM;
}

bool ChildrenListed() {
    const std::string self = std::to_string(::getpid());
    return ::access(("/proc/" + self + "/task/" + self + "/children").c_str(), R_OK) == 0;
}

ProgramIdentity ProgramOf(pid_t pid) {
    struct stat file {};
    if (::stat(procPath(pid, "exe").c_str(), &file) != 0)
        return {};
    return {static_cast<unsigned long long>(file.st_dev),
            static_cast<unsigned long long>(file.st_ino)};
}
