#pragma once

#include "platform/JobTree.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <system_error>
#include <utility>
#include <vector>

// A child process with one pipe for its standard output and standard error together and one for
// its standard input. The child leads a process group of its own and inherits nothing but those
// three descriptors. It is the root of a job: the child and every process descended from it,
// which carry the job's mark in their environment (JobTree.h); in a program that has become a
// subreaper (ChildReaper.h) the job keeps the processes whose parent has ended too. Move-only;
// errors come back as error codes, never as exceptions. A child that is still running or
// unreaped when its Process is destroyed is reaped in the background, so no zombie is left.
class Process {
public:
    // Starts argv[0] (a path, not searched on PATH) with argv. On failure the Process is empty.
    static std::pair<Process, std::error_code> Start(const std::vector<std::string>& argv);

    Process() = default;
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    bool Running() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    // Blocking read of the child's output: the byte count, 0 at the end of the output.
    // Interrupted reads are retried.
    std::pair<size_t, std::error_code> Read(char* buffer, size_t size);
    // Waits until the child's output can be read (data, its end or an error) or the watched
    // descriptor becomes readable; false in the second case, which wins when both are ready.
    bool AwaitOutput(int watched);
    // Waits until the child has ended or the watched descriptor becomes readable; false in the
    // second case. The child's end wins when both are ready: the run has ended then, and Wait
    // gives its exit status.
    bool AwaitEnd(int watched);

    std::error_code SignalGroup(int signal);
    std::error_code Signal(int signal);

    // Waits for the child's end: its exit status, or 128 + the signal that ended it; an error
    // when the status cannot be obtained. The job stays, and may still have other processes.
    std::pair<std::uint32_t, std::error_code> Wait();

    // Whether a process of the job other than the child runs now (the child reaped by Wait).
    bool OthersRunning();
    // Waits until every process of the job has ended or the watched descriptor becomes
    // readable; false in the second case.
    bool AwaitJobEnd(int watched);

    // Gives up the child: it is reaped in the background whenever it ends; the pipes close.
    void ReapInBackground() noexcept;

    // Stops the job and gives the child up: every process of the job gets jobSignal once in each
    // program it runs, also one that comes into the job or starts another program during the
    // grace (JobSignaller.h); the child itself, when it has not been reaped yet, gets
    // childSignal right after its own jobSignal, before its descendants get theirs. The output pipe
    // stays open, and is read and dropped, until the job has ended; whatever of the job runs at the
    // end of the grace is killed (ChildReaper.h). An error, with the child kept, when no process of
    // the job could be signalled.
    std::error_code StopJob(int jobSignal, int childSignal, std::chrono::milliseconds grace);

    // Makes the program the reaper of its descendants (ChildReaper.h); false where the system
    // refuses it.
    static bool BecomeSubreaper() noexcept;

    // Blocks until every job that StopJob gave up has ended, or has been killed at the end of
    // its grace: the program calls it before it exits, so that none of its tools outlives it.
    // Once killNow answers true, what remains of those jobs is killed at once.
    static void AwaitStoppedJobs(const std::function<bool()>& killNow = {}) noexcept;

private:
    void release() noexcept;

    pid_t pid_ = -1;
    int output_ = -1;
    int input_ = -1;
    // The job's group, its interpreter's pid, kept after the interpreter has been reaped.
    pid_t group_ = -1;
    std::optional<JobTree> job_;
};
