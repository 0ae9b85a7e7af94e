// What a job pays to look its result up among the batch's sources, after the Refresh that the
// batch makes before each job: the result's own identity, whether it exists or not, with the same
// cost for 100 sources as for 10,000. The lists are existing files in ten folders.
#include "platform/FileIdentity.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The list: count files in ten folders below a private folder, removed at its end.
class SourceFiles {
public:
    explicit SourceFiles(int64_t count)
        : root_(fs::temp_directory_path() / ("korvex-bench-files-" + std::to_string(::getpid()))) {
        for (int64_t i = 0; i < count; ++i) {
            const fs::path folder = root_ / ("folder " + std::to_string(i % 10));
            fs::create_directories(folder);
            const fs::path file = folder / ("clip " + std::to_string(i) + ".mp4");
            std::ofstream(file) << "x";
            set_.Add(file.string());
        }
    }
    ~SourceFiles() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    SourceFiles(const SourceFiles&) = delete;
    SourceFiles& operator=(const SourceFiles&) = delete;

    FileSet& Set() { return set_; }
    // A result beside the sources, and one that does not exist.
    std::string Existing() const { return (root_ / "folder 3" / "clip 3.mp4").string() + "x"; }
    std::string Missing() const { return (root_ / "folder 3" / "clip 1.mkv").string(); }
    void MakeExisting() const { std::ofstream(Existing()) << "r"; }

private:
    fs::path root_;
    FileSet set_;
};

void BM_ExistingResultAfterRefresh(benchmark::State& state) {
    SourceFiles files(state.range(0));
    files.MakeExisting();
    const std::string result = files.Existing();
    for (auto _ : state) {
        files.Set().Refresh();
        benchmark::DoNotOptimize(files.Set().Find(result));
    }
}
BENCHMARK(BM_ExistingResultAfterRefresh)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_MissingResultAfterRefresh(benchmark::State& state) {
    SourceFiles files(state.range(0));
    const std::string result = files.Missing();
    for (auto _ : state) {
        files.Set().Refresh();
        benchmark::DoNotOptimize(files.Set().Find(result));
    }
}
BENCHMARK(BM_MissingResultAfterRefresh)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
