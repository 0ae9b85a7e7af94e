// What one look at a job's processes costs (a stop looks every 20 ms through its grace), with
// other processes running on the system beside it, against a look at every process of the
// system.
#include "platform/JobTree.h"
#include "platform/Process.h"

#include <benchmark/benchmark.h>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Processes of no job of ours, children of a shell that waits for them, as the system's other
// processes are the children of others.
class Others {
public:
    explicit Others(long count) {
        const std::string script =
            "for i in $(seq " + std::to_string(count) + "); do sleep 600 & done; echo ready; wait";
        shell_ = Process::Start({"/bin/sh", "-c", script}).first;
        char buffer[16];
        shell_.Read(buffer, sizeof buffer);
    }
    ~Others() { shell_.SignalGroup(SIGKILL); }
    Others(const Others&) = delete;
    Others& operator=(const Others&) = delete;

private:
    Process shell_;
};

// A job of three processes: a background one, one in a session of its own and the shell's own
// command.
Process StartJob() {
    auto [job, error] = Process::Start(
        {"/bin/sh", "-c", "sleep 600 & setsid sleep 600 & echo ready; exec sleep 600"});
    char buffer[16];
    job.Read(buffer, sizeof buffer);
    return std::move(job);
}

void BM_JobLook(benchmark::State& state) {
    const Others others(state.range(0));
    Process job = StartJob();
    // The job is what its supervisor, the command's parent, has below it.
    ProcessStat command;
    ReadProcessStat(job.Pid(), command);
    const JobTree tree(command.parent);
    std::vector<ProcessStat> members;
    for (auto _ : state)
        tree.Look(members);
    state.counters["members"] = static_cast<double>(members.size());
    job.StopJob(SIGKILL, 0, std::chrono::milliseconds(0));
    Process::AwaitStoppedJobs();
}
BENCHMARK(BM_JobLook)->Arg(0)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A read of every process's /proc/<pid>/stat, as a look at the whole system makes.
void BM_SystemLook(benchmark::State& state) {
    const Others others(state.range(0));
    for (auto _ : state) {
        const std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
        long read = 0;
        while (const dirent* item = ::readdir(proc.get())) {
            ProcessStat stat;
            const long pid = std::strtol(item->d_name, nullptr, 10);
            read += pid > 0 && ReadProcessStat(static_cast<pid_t>(pid), stat);
        }
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_SystemLook)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(4000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

} // namespace
BENCHMARK_MAIN();
