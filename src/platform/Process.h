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

    std::error_code SignalGroup(int signal);
    std::error_code Signal(int signal);

    // Waits for the child's end: its exit status, or 128 + the signal that ended it; an error
    // when the status cannot be obtained.
    std::pair<std::uint32_t, std::error_code> Wait();

    // Gives up the child: it is reaped in the background whenever it ends; the pipes close.
    // A non-zero groupSignal goes to the child's process group once the child has ended and
    // before it is reaped, while its id still names the group. A non-zero killGroupAfter gives
    // the group that long to end, and then SIGKILL (ChildReaper.h).
    void ReapInBackground(int groupSignal = 0,
                          std::chrono::milliseconds killGroupAfter = {}) noexcept;

private:
    void release(int groupSignal = 0, std::chrono::milliseconds killGroupAfter = {}) noexcept;

    pid_t pid_ = -1;
    int output_ = -1;
    int input_ = -1;
};
