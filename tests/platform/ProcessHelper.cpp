// A child with an exact, scripted behaviour for the process tests.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fstream>
#include <pthread.h>
#include <random>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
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

// Writes the text into the file through a temporary name, so that the file never shows empty.
void writeMarker(const std::string& file, const std::string& text) {
    const std::string partial = file + ".partial";
    std::ofstream(partial) << text;
    std::rename(partial.c_str(), file.c_str());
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

volatile sig_atomic_t interrupts = 0;

extern "C" void countInterrupt(int) {
    interrupts = interrupts + 1;
}

void catchInterrupts() {
    struct sigaction action {};
    action.sa_handler = countInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
}

// As a tool that finishes its output file on SIGINT: it says "ready" and its group, waits for the
// signal, then writes `bytes` more of output and, a moment after the signal, the number of SIGINTs
// it got into `file`, its closing marker. A second SIGINT within that moment is counted too.
int finishOnInterrupt(const std::string& file, long bytes) {
    catchInterrupts();
    writeAll(1, "ready " + std::to_string(::getpgrp()) + "\n");
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (interrupts == 0) {
        if (std::chrono::steady_clock::now() > giveUp)
            return 2;
        ::usleep(1000);
    }
    const auto lingerUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    const std::string chunk(4096, 'x');
    for (long written = 0; written < bytes; written += static_cast<long>(chunk.size()))
        writeAll(1, chunk);
    std::this_thread::sleep_until(lingerUntil);
    writeMarker(file, std::to_string(interrupts) + "\n");
    return 0;
}

// As an interpreter that catches SIGINT and runs one command after the other (it says "ready"
// and its group first): a child keeps the handler from the fork until its exec, and does some
// work in between (an interpreter sets up redirections and searches PATH), so a SIGINT then is
// lost to the command it runs. The commands would run for half a minute; each is killed soon
// after its start, until the SIGINT ends the loop and leaves the last one running.
int forkUntilInterrupted() {
    catchInterrupts();
    writeAll(1, "ready " + std::to_string(::getpgrp()) + "\n");
    while (interrupts == 0) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::usleep(2000);
            ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (child < 0)
            return 3;
        ::usleep(4000);
        if (interrupts != 0)
            break;
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    return 0;
}

// A chain of `depth` processes below this one, each the child of the one before and each running
// this program, all with SIGINT and SIGTERM blocked, so that a signal stays pending where the
// test can see it. Each says "member <pid>"; the last one ends a moment after its SIGINT has
// come, and each other one after its child.
int blockedChain(const char* self, int depth) {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &stop, nullptr);
    writeAll(1, "member " + std::to_string(::getpid()) + "\n");
    if (depth > 0) {
        const pid_t child = ::fork();
        if (child == 0) {
            const std::string next = std::to_string(depth - 1);
            ::execl(self, self, "blocked", next.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::waitpid(child, nullptr, 0);
        return 0;
    }
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (sigset_t pending; std::chrono::steady_clock::now() < giveUp; ::usleep(1000)) {
        ::sigpending(&pending);
        if (sigismember(&pending, SIGINT)) {
            ::usleep(200000);
            return 0;
        }
    }
    return 2;
}

// A process whose first thread ends at once while a second one runs: it says "ready" and its
// group, and a moment after the first SIGINT writes the number of SIGINTs it got into `file`.
int firstThreadEnds(const std::string& file) {
    catchInterrupts();
    static std::string marker;
    marker = file;
    std::thread([] {
        writeAll(1, "ready " + std::to_string(::getpgrp()) + "\n");
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (interrupts == 0 && std::chrono::steady_clock::now() < giveUp)
            ::usleep(1000);
        ::usleep(300000);
        writeMarker(marker, std::to_string(interrupts) + "\n");
        std::exit(0);
    }).detach();
    ::pthread_exit(nullptr);
}

// Waits for the first SIGINT (at most a minute), then a moment for a second one: the count.
int awaitInterrupts(std::chrono::milliseconds life = std::chrono::minutes(1)) {
    const auto giveUp = std::chrono::steady_clock::now() + life;
    while (interrupts == 0 && std::chrono::steady_clock::now() < giveUp)
        ::usleep(1000);
    if (interrupts != 0)
        ::usleep(200000);
    return interrupts;
}

// As a tool that a fork copy of an interpreter starts: it catches SIGINT and, a moment after the
// first one, writes how many it got into a file named by its pid in `folder`, then ends.
int countInterrupts(const std::string& folder) {
    catchInterrupts();
    const int count = awaitInterrupts();
    if (count == 0)
        return 2;
    writeMarker(folder + "/" + std::to_string(::getpid()), std::to_string(count) + "\n");
    return 0;
}

// As an interpreter with SIGINT trapped, ignored or at its default ("trap", "ignore",
// "default") that starts one command after the other: each child is a fork copy for waitMs
// before it execs this program in the counting mode, so that a stop can find it in either
// state. Each child is killed soon after its start until the parent has its SIGINT. It says
// "ready" and its group after a few rounds, so that stops fall at varied points of a round.
int forkExecUntilInterrupted(const char* self, int waitMs, const std::string& disposition,
                             const std::string& folder) {
    if (disposition == "trap")
        catchInterrupts();
    else if (disposition == "ignore")
        ::signal(SIGINT, SIG_IGN);
    std::minstd_rand random(static_cast<unsigned>(::getpid()));
    const int roundsBefore = static_cast<int>(random() % 4);
    for (int round = 0; interrupts == 0; ++round) {
        if (round == roundsBefore)
            writeAll(1, "ready " + std::to_string(::getpgrp()) + "\n");
        const pid_t child = ::fork();
        if (child == 0) {
            ::usleep(static_cast<useconds_t>(waitMs) * 1000);
            // A program that starts with SIGINT ignored may never act on it, so the copy gives
            // the default back just before its exec: the ignored state is the copy's alone.
            if (disposition == "ignore")
                ::signal(SIGINT, SIG_DFL);
            ::execl(self, self, "counting", folder.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (child < 0)
            return 3;
        ::usleep(static_cast<useconds_t>(waitMs + 4) * 1000);
        if (interrupts != 0)
            break;
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    return 0;
}

// A job that ignores the stop and keeps forking fast: twenty children that would sleep for a
// minute, the oldest killed and a new one forked about every half millisecond, so that the
// job's tree changes under every look at it. It says "ready" and its group first.
int forkStorm() {
    ::signal(SIGINT, SIG_IGN);
    ::signal(SIGTERM, SIG_IGN);
    writeAll(1, "ready " + std::to_string(::getpgrp()) + "\n");
    std::deque<pid_t> children;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < giveUp) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::sleep(60);
            ::_exit(0);
        }
        if (child > 0)
            children.push_back(child);
        if (children.size() > 20 || (child < 0 && !children.empty())) {
            ::kill(children.front(), SIGKILL);
            ::waitpid(children.front(), nullptr, 0);
            children.pop_front();
        }
        ::usleep(500);
    }
    return 0;
}

// A process that the system no longer lets its own user inspect (its /proc files belong to
// root), as a program that guards its secrets makes itself. It says "undumpable" and its pid,
// then writes the number of SIGINTs it got into `file` a moment after the first one, or after
// `seconds` without one.
int undumpable(const std::string& file, int seconds) {
    if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
        return 4;
    catchInterrupts();
    writeAll(1, "undumpable " + std::to_string(::getpid()) + "\n");
    const int count = awaitInterrupts(std::chrono::seconds(seconds));
    writeMarker(file, std::to_string(count) + "\n");
    return 0;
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
    if (mode == "interrupted")
        return finishOnInterrupt(arg, argc > 3 ? std::atol(argv[3]) : 0);
    if (mode == "forks")
        return forkUntilInterrupted();
    if (mode == "blocked")
        return blockedChain(argv[0], std::atoi(arg.c_str()));
    if (mode == "firstthreadends")
        return firstThreadEnds(arg);
    if (mode == "counting")
        return countInterrupts(arg);
    if (mode == "forkexec") // wait before the exec in ms, disposition, marker folder
        return forkExecUntilInterrupted(argv[0], std::atoi(arg.c_str()), argv[3], argv[4]);
    if (mode == "forkstorm")
        return forkStorm();
    if (mode == "undumpable")
        return undumpable(arg, std::atoi(argv[3]));
    if (mode == "fds")
        writeAll(1, openDescriptors());
    if (mode == "sigpipe") {
        struct sigaction old {};
        ::sigaction(SIGPIPE, nullptr, &old);
        writeAll(1, old.sa_handler == SIG_DFL ? "default" : "changed");
    }
    return 0;
}
