#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <system_error>
#include <utility>

#include <vector>

// A job: a command with one pipe for its standard output and standard error together and one
// for its standard input, run under a supervisor of its own (the executable korvex-supervisor
// beside the program), which is the reaper of every process descended from the command. The job
// is the command and all those processes, whatever session, group or environment they take, and
// it ends when the last of them has ended. The command leads a process group of its own and
// inherits nothing but its three descriptors. Move-only; errors come back as error codes, never
// as exceptions. A Process that goes while its job runs leaves the job to run, and its
// supervisor is reaped when it ends; a job that still runs when the program ends is stopped by
// its supervisor.
class Process {
public:
    // Starts argv[0] (a path, not searched on PATH) with argv. On failure the Process is empty.
    // orphanedFile, when given, is removed by the supervisor once the job has ended, if the
    // program has gone before (a crash, a kill) and cannot remove it itself.
    static std::pair<Process, std::error_code> Start(const std::vector<std::string>& argv,
                                                     const std::string& orphanedFile = {});

    // The supervisor that Start runs: by default korvex-supervisor beside the program's own
    // executable. For programs that do not live in the bundle (the tests).
    static void UseSupervisor(std::string path);

    Process() = default;
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    // Whether the command has not been waited for yet.
    bool Running() const { return pid_ > 0; }
    // The command's pid, which is also its process group's id.
    pid_t Pid() const { return pid_; }

    // Blocking read of the job's output: the byte count, 0 at the end of the output.
    // Interrupted reads are retried.
    std::pair<size_t, std::error_code> Read(char* buffer, size_t size);
    // The bytes of output that can be read now without waiting.
    size_t OutputReady() const;
    // Waits until the job's output can be read (data, its end or an error) or the watched
    // descriptor becomes readable; false in the second case, which wins when both are ready.
    bool AwaitOutput(int watched);
    // Waits until the job's output can be read, the command has ended, or the watched
    // descriptor becomes readable; false in the last case.
    bool AwaitOutputOrEnd(int watched);
    // Waits until the command has ended or the watched descriptor becomes readable; false in
    // the second case. The command's end wins when both are ready: Wait then gives its status.
    bool AwaitEnd(int watched);
    // Whether the command has ended, without waiting.
    bool Ended();

    // Signals the command, or its process group, while it has not been waited for.
    std::error_code SignalGroup(int signal);
    std::error_code Signal(int signal);

    // Waits for the command's end: its exit status, or 128 + the signal that ended it; an error
    // when the status cannot be obtained. The job stays, and may still have other processes.
    std::pair<std::uint32_t, std::error_code> Wait();

    // Whether a process of the job other than the command runs now (the command waited for).
    bool OthersRunning();
    // Waits until every process of the job has ended or the watched descriptor becomes
    // readable; false in the second case.
    bool AwaitJobEnd(int watched);

    // Gives up the job: it runs on, and its supervisor is reaped whenever it ends.
    void ReapInBackground() noexcept;

    // Stops the job and gives it up: its supervisor gives every process of the job jobSignal
    // once in each program it runs, also one that comes into the job or starts another program
    // during the grace, and every interpreter of it (the command and whatever runs the
    // command's program) commandSignal right after its own jobSignal (JobSignaller.h); the
    // output is read and dropped until the job has ended; whatever of the job runs at the end
    // of the grace is killed. An error, with the job kept, when the supervisor has gone.
    std::error_code StopJob(int jobSignal, int commandSignal, std::chrono::milliseconds grace);

    // Blocks until every job that StopJob gave up has ended, or its grace and a moment after it
    // have passed: the program calls it before it exits, so that none of its tools outlives it.
    // Once killNow answers true, what remains of those jobs is killed at once.
    static void AwaitStoppedJobs(const std::function<bool()>& killNow = {}) noexcept;

private:
    void release() noexcept;
    // Takes in what the supervisor has said; waits for a message when wait is set. False once
    // it has gone.
    bool hear(bool wait);

    pid_t supervisor_ = -1;
    int control_ = -1;
    pid_t pid_ = -1;
    int output_ = -1;
    int input_ = -1;
    bool ended_ = false;
    std::uint32_t status_ = 0;
    bool othersRun_ = false;
    // The supervisor has gone: the job is over.
    bool over_ = false;
};
