#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <system_error>
#include <utility>
#include <vector>

// A child process with one pipe for its standard output and standard error together and one for
// its standard input. The child leads a process group of its own and inherits nothing but those
// three descriptors. Move-only; errors come back as error codes, never as exceptions. A child
// that is still running or unreaped when its Process is destroyed is reaped in the background
// (ChildReaper.h), so no zombie is left.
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
    // when the status cannot be obtained.
    std::pair<std::uint32_t, std::error_code> Wait();

    // Gives up the child: it is reaped in the background whenever it ends; the pipes close.
    void ReapInBackground() noexcept;

    // Stops the child's group and gives the child up: every process of the group gets
    // groupSignal once in each program it runs, also one that joins the group or starts another
    // program during the grace (GroupSignaller.h); then the child itself gets childSignal. The
    // output pipe stays open, and is read and dropped, until the group has ended; whatever runs
    // in the group at the end of the grace is killed (ChildReaper.h). An error, with the child
    // kept, when no process of the group could be signalled.
    std::error_code StopGroup(int groupSignal, int childSignal, std::chrono::milliseconds grace);

    // Blocks until every group that StopGroup gave up has ended, or has been killed at the end
    // of its grace: the program calls it before it exits, so that none of its tools outlives it.
    static void AwaitStoppedGroups() noexcept;

private:
    void release() noexcept;

    pid_t pid_ = -1;
    int output_ = -1;
    int input_ = -1;
};
