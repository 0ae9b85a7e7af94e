// One job of a trivial profile through the job runner, against the same script run as a job
// (under its supervisor) and run by /bin/sh directly, with nothing between. bench/job_overhead.sh
// prints the ratio of the runner to the shell and what the supervisor adds to a job.
#include "appstrings/Appstrings.h"
#include "engine/Transcoder.h"
#include "platform/Process.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The job's source and output folder: a job whose source or folder is not there is refused
// before its script runs, and would time no run.
class JobFiles {
public:
    JobFiles() {
        std::string pattern = "/tmp/korvex-bench-XXXXXX";
        if (::mkdtemp(pattern.data()))
            folder_ = pattern;
        std::ofstream(Source()) << "clip";
    }
    ~JobFiles() {
        ::unlink(Source().c_str());
        ::rmdir(folder_.c_str());
    }
    JobFiles(const JobFiles&) = delete;
    JobFiles& operator=(const JobFiles&) = delete;

    const std::string& Folder() const { return folder_; }
    std::string Source() const { return folder_ + "/clip.mp4"; }

private:
    std::string folder_;
};

void BM_JobThroughTheRunner(benchmark::State& state) {
    if (Appstrings.Count() == 0)
        FillAppStrings();
    TTranscoder transcoder;
    auto* profile = new TKXProfile;
    profile->Titles.Add(new TKXPLocalizedString{"EN", "Trivial"});
    profile->Script = ": \"{I}\" \"{OP}\"\n";
    profile->ResultFileNames = {"{OP}/{IN}.out"};
    transcoder.Profiles->Add(profile);
    std::vector<std::string> results;
    const JobFiles files;
    for (auto _ : state)
        if (transcoder.Transcode(files.Source(), files.Folder(), 0, results) != trDone)
            state.SkipWithError("job failed");
}
BENCHMARK(BM_JobThroughTheRunner)->UseRealTime()->MinTime(2.0);

// The script of the trivial profile, for the job's files.
std::string writeScript(const JobFiles& files) {
    const std::string path = "/tmp/korvex-bench-script-" + std::to_string(::getpid()) + ".sh";
    std::ofstream(path) << "#!/bin/sh\n: \"" << files.Source() << "\" \"" << files.Folder()
                        << "\"\n";
    return path;
}

void BM_SameScriptAsAJob(benchmark::State& state) {
    const JobFiles files;
    const std::string path = writeScript(files);
    char buffer[256];
    for (auto _ : state) {
        auto [child, error] = Process::Start({"/bin/sh", path});
        while (child.Read(buffer, sizeof buffer).first > 0) {
        }
        const auto [code, waitError] = child.Wait();
        if (error || waitError || code != 0 || !child.AwaitJobEnd(-1))
            state.SkipWithError("script failed");
    }
    ::unlink(path.c_str());
}
BENCHMARK(BM_SameScriptAsAJob)->UseRealTime()->MinTime(2.0);

// The shell started as a job's command is, with its output through a pipe read to the end.
void BM_SameScriptWithShellDirectly(benchmark::State& state) {
    const JobFiles files;
    const std::string path = writeScript(files);
    char buffer[256];
    for (auto _ : state) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        char* args[] = {const_cast<char*>("/bin/sh"), const_cast<char*>(path.c_str()), nullptr};
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        while (rc == 0 && ::read(fds[0], buffer, sizeof buffer) > 0) {
        }
        ::close(fds[0]);
        int status = 0;
        if (rc != 0 || ::waitpid(pid, &status, 0) != pid || status != 0)
            state.SkipWithError("script failed");
    }
    ::unlink(path.c_str());
}
BENCHMARK(BM_SameScriptWithShellDirectly)->UseRealTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
