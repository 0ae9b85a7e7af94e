// How long the caller (the GUI thread, when the user plays a file or mails results) waits while a
// program is started detached, or started as a watched desktop program (an opener, the mail
// composer), with a small and with a large heap of its own (a fork would copy its page tables),
// against a plain posix_spawn of the same program that also waits for its end.
#include "platform/DetachedProcess.h"
#include "platform/WatchedProgram.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

const std::vector<std::string> TrueCommand = {"/bin/true"};

// A touched heap of the given size in MiB, as a program that has been running a while has.
std::unique_ptr<char[]> Heap(long mebibytes) {
    const size_t size = static_cast<size_t>(mebibytes) << 20;
    auto heap = std::make_unique<char[]>(size);
    std::memset(heap.get(), 1, size);
    return heap;
}

void BM_StartDetached(benchmark::State& state) {
    const auto heap = Heap(state.range(0));
    for (auto _ : state)
        if (StartDetached(TrueCommand))
            state.SkipWithError("start failed");
}
BENCHMARK(BM_StartDetached)->Arg(0)->Arg(512)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The start alone: the program's end is learnt of later, and one given up is reaped in the
// background.
void BM_StartWatched(benchmark::State& state) {
    const auto heap = Heap(state.range(0));
    for (auto _ : state)
        if (WatchedProgram::Start(TrueCommand).second)
            state.SkipWithError("start failed");
}
BENCHMARK(BM_StartWatched)->Arg(0)->Arg(512)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PosixSpawnAndWait(benchmark::State& state) {
    const auto heap = Heap(state.range(0));
    char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
    for (auto _ : state) {
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0)
            state.SkipWithError("spawn failed");
        int status = 0;
        waitpid(pid, &status, 0);
    }
}
BENCHMARK(BM_PosixSpawnAndWait)->Arg(0)->Arg(512)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
