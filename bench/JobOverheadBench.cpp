// One job of a trivial profile through the job runner, against the same script run by /bin/sh
// directly. bench/job_overhead.sh prints the ratio of the two.
#include "appstrings/Appstrings.h"
#include "engine/Transcoder.h"
#include "platform/Process.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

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

void BM_SameScriptWithShellDirectly(benchmark::State& state) {
    const JobFiles files;
    const std::string path = "/tmp/korvex-bench-script-" + std::to_string(::getpid()) + ".sh";
    std::ofstream(path) << "#!/bin/sh\n: \"" << files.Source() << "\" \"" << files.Folder()
                        << "\"\n";
    char buffer[256];
    for (auto _ : state) {
        auto [child, error] = Process::Start({"/bin/sh", path});
        while (child.Read(buffer, sizeof buffer).first > 0) {
        }
        const auto [code, waitError] = child.Wait();
        if (error || waitError || code != 0)
            state.SkipWithError("script failed");
    }
    ::unlink(path.c_str());
}
BENCHMARK(BM_SameScriptWithShellDirectly)->UseRealTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
