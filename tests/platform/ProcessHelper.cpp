// A child with an exact, scripted behaviour for the process tests.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <unistd.h>

namespace {

void writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            std::exit(99);
        done += static_cast<size_t>(n);
    }
}

// The descriptors this process holds, in ascending order, blank-separated.
std::string openDescriptors() {
    DIR* dir = ::opendir("/proc/self/fd");
    std::string fds;
    for (dirent* entry; (entry = ::readdir(dir));) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == ::dirfd(dir))
            continue;
        if (!fds.empty())
            fds += ' ';
        fds += entry->d_name;
    }
    ::closedir(dir);
    return fds;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const std::string arg = argc > 2 ? argv[2] : "";
    if (mode == "exit")
        return std::atoi(arg.c_str());
    if (mode == "signal") {
        // Sanitizers catch SIGSEGV; the test wants the signal's own default end.
        ::signal(std::atoi(arg.c_str()), SIG_DFL);
        ::raise(std::atoi(arg.c_str()));
    }
    if (mode == "stderr")
        writeAll(2, arg);
    if (mode == "stdout")
        writeAll(1, arg);
    if (mode == "repeat") // argv[3] copies of arg in one write
        writeAll(1, [&] {
            std::string all;
            for (int i = 0; i < std::atoi(argv[3]); ++i)
                all += arg;
            return all;
        }());
    if (mode == "fds")
        writeAll(1, openDescriptors());
    if (mode == "sigpipe") {
        struct sigaction old {};
        ::sigaction(SIGPIPE, nullptr, &old);
        writeAll(1, old.sa_handler == SIG_DFL ? "default" : "changed");
    }
    return 0;
}
