// A stand-in for a program the desktop would start (a player, the mail composer): it appends one
// line about how it was started to the file named by KORVEX_RECORD_FILE and ends. The line holds
// its open descriptors, what its standard input is, its session, its process id and every
// argument hex-encoded, so that any byte survives (see RecordedCalls.h).
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string openDescriptors() {
    DIR* dir = ::opendir("/proc/self/fd");
    std::string fds;
    for (dirent* entry; dir != nullptr && (entry = ::readdir(dir));) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == ::dirfd(dir))
            continue;
        if (!fds.empty())
            fds += ',';
        fds += entry->d_name;
    }
    if (dir != nullptr)
        ::closedir(dir);
    return fds;
}

std::string standardInput() {
    char target[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/fd/0", target, sizeof target);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

} // namespace

int main(int argc, char** argv) {
    const char* file = std::getenv("KORVEX_RECORD_FILE");
    if (file == nullptr)
        return 2;
    std::string line = "D:" + openDescriptors() + " I:" + hex(standardInput()) +
                       " S:" + std::to_string(::getsid(0)) + " P:" + std::to_string(::getpid());
    for (int i = 0; i < argc; ++i)
        line += " A:" + hex(argv[i]);
    line += '\n';
    // One write to a file opened for appending, so that records of parallel calls never mix.
    const int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return 3;
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    return written ? 0 : 4;
}
