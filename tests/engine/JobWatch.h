#pragma once

// What the tests of a job's processes share: the helper's path, the output of a run that
// another thread looks at, and looks at processes by pid, command line and parent.
#include "ProcessWatch.h"
#include "engine/ProcessByFfmpegCallback.h"
#include "platform/Process.h"

#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace jobwatch {

using namespace std::chrono_literals;

// The scripted child; the environment may name a copy that another user can reach.
inline const std::string& Helper() {
    static const std::string helper = [] {
        const char* copy = std::getenv("KORVEX_PROCESS_HELPER");
        return std::string(copy != nullptr && *copy != '\0' ? copy : KORVEX_PROCESS_HELPER);
    }();
    return helper;
}

// A word for /bin/sh: the text between single quotes (the tests' paths hold none).
inline std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

// Replaces every `name` (such as "$P") in text.
inline std::string Substitute(std::string text, const std::string& name, const std::string& value) {
    for (size_t at = 0; (at = text.find(name, at)) != std::string::npos; at += value.size())
        text.replace(at, name.size(), value);
    return text;
}

// Collects the output of a run that another thread looks at.
class SharedOutput : public TProcessByFfmpegCallback {
public:
    void ProcessProgress(int, double, bool*) override {}
    void ProcessOutput(std::string chunk) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        text_ += chunk;
    }
    std::string Text() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return text_;
    }
    bool Holds(const std::string& part) const { return Text().find(part) != std::string::npos; }
    // The number after the first `word` of a complete line ("ready 123"), 0 until there is one.
    pid_t NumberAfter(const std::string& word) const {
        const std::string text = Text();
        const size_t at = text.find(word + " ");
        if (at == std::string::npos || text.find('\n', at) == std::string::npos)
            return 0;
        return static_cast<pid_t>(std::atol(text.c_str() + at + word.size() + 1));
    }

private:
    mutable std::mutex mutex_;
    std::string text_;
};

// The number in the file, once it is there (at most ten seconds); 0 when it never came.
inline pid_t WaitForNumberFile(const std::string& file) {
    pid_t number = 0;
    testsupport::WaitUntil(
        [&] {
            std::ifstream(file) >> number;
            return number > 0;
        },
        10s);
    return number;
}

// Whether the process still runs: a zombie has ended.
inline bool Runs(pid_t pid) {
    const std::string stat = testsupport::ProcFileText("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
}

inline bool Ends(pid_t pid, std::chrono::milliseconds within = 3s) {
    return testsupport::WaitUntil([&] { return !Runs(pid); }, within);
}

inline bool GroupEndsWithin(pid_t group, std::chrono::milliseconds within) {
    return testsupport::WaitUntil([&] { return testsupport::LiveProcessesInGroup(group) == 0; },
                                  within);
}

// The fields of /proc/<pid>/stat after the command name: state, parent.
struct ProcState {
    pid_t pid;
    char state;
    pid_t parent;
};

inline std::vector<ProcState> AllProcesses() {
    std::vector<ProcState> all;
    DIR* dir = ::opendir("/proc");
    for (dirent* entry; dir && (entry = ::readdir(dir));) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const std::string line =
            testsupport::ProcFileText(std::string("/proc/") + entry->d_name + "/stat");
        const size_t paren = line.rfind(')');
        char state = 0;
        long parent = 0;
        if (paren != std::string::npos &&
            std::sscanf(line.c_str() + paren + 1, " %c %ld", &state, &parent) == 2)
            all.push_back(
                {static_cast<pid_t>(std::atol(entry->d_name)), state, static_cast<pid_t>(parent)});
    }
    if (dir)
        ::closedir(dir);
    return all;
}

// The processes of the group that still run, one "pid state command line" each, for a
// failure's message.
inline std::string DescribeGroup(pid_t group) {
    std::string described;
    for (const ProcState& p : AllProcesses()) {
        const std::string proc = "/proc/" + std::to_string(p.pid);
        const std::string stat = testsupport::ProcFileText(proc + "/stat");
        const size_t paren = stat.rfind(')');
        long pgrp = 0;
        if (paren == std::string::npos ||
            std::sscanf(stat.c_str() + paren + 1, " %*c %*d %ld", &pgrp) != 1 || pgrp != group ||
            p.state == 'Z')
            continue;
        std::string command = testsupport::ProcFileText(proc + "/cmdline");
        for (char& c : command)
            c = c == '\0' ? ' ' : c;
        described += std::to_string(p.pid) + " " + p.state + " parent " + std::to_string(p.parent) +
                     " " + command + "\n";
    }
    return described;
}

// The running processes whose command line is exactly argv.
inline std::vector<pid_t> ProcessesRunning(const std::vector<std::string>& argv) {
    std::string wanted;
    for (const std::string& word : argv)
        wanted += word + '\0';
    std::vector<pid_t> found;
    for (const ProcState& p : AllProcesses())
        if (p.state != 'Z' &&
            testsupport::ProcFileText("/proc/" + std::to_string(p.pid) + "/cmdline") == wanted)
            found.push_back(p.pid);
    return found;
}

// A sleep's length in seconds that no other test running now uses, so that the test finds its
// own sleep by its command line.
inline std::string UniqueSleepSeconds() {
    return std::to_string(3000 + ::getpid() % 100000);
}

// Waits up to `within` for every job that a stop gave up to end. A wait that does not end by
// then is left to itself, so that the fault fails the test rather than holding it.
inline bool StoppedJobsEndWithin(std::chrono::milliseconds within) {
    auto ended = std::make_shared<std::promise<void>>();
    std::future<void> done = ended->get_future();
    std::thread([ended] {
        Process::AwaitStoppedJobs();
        ended->set_value();
    }).detach();
    return done.wait_for(within) == std::future_status::ready;
}

} // namespace jobwatch
