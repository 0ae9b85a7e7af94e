#pragma once

#include "engine/ProcessByFfmpegCallback.h"
#include "platform/Hresult.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

class Process;

// Runs one command as a job (the child and every process descended from it), hands every chunk
// of its output to the callback, optionally parses the tool's progress lines, and stops the job
// on request. A run ends when the last process of the job has ended; when the command ends
// before others, the callback gets OthersStillRunLine. With OwnCommandOnly, a run ends with its
// command instead.
class TProcessByFfmpeg {
public:
    // Clears the duration and runs the command; S_OK when the child ran to the end of its output
    // or was stopped, E_FAIL with ErrorText set to the system's text when a system call failed.
    HRESULT Run(const std::vector<std::string>& argv, bool parseProgress);
    HRESULT Execute(const std::vector<std::string>& argv);
    // Cuts one line (ended by CR LF, CR or LF) off the front of pending and reports its progress
    // values; false, with pending unchanged, when pending holds no complete line.
    bool ParseOutputLine(std::string& pending);

    std::string ErrorText;
    TProcessByFfmpegCallback* CallBack = nullptr;
    std::uint32_t ExitCode = 0;
    bool StopFlag = false;
    double Duration = 0.0;
    bool ParseProgress = false;
    // A descriptor that becomes readable when the run is to stop, set by the owner; -1 for none.
    // The runner watches it beside the child's output, and beside the child's end once the
    // output has ended, so it stops a child that prints nothing, or that has closed its output,
    // as the stop flag stops one that reports progress.
    int StopDescriptor = -1;

    // How long a stopped job may take to end (the tool to finish its output file) before
    // whatever still runs of it is killed.
    static constexpr std::chrono::milliseconds DefaultStopGrace{5000};
    std::chrono::milliseconds StopGrace = DefaultStopGrace;

    // The run takes what the command itself wrote and its exit code, and ends with the command:
    // the processes that it leaves behind are stopped in the background, unseen and unwaited
    // for. For a tool whose output a caller waits for (the information command).
    bool OwnCommandOnly = false;
    // A file that the run's command reads (the job's script), removed once the job has ended if
    // the program has gone before and could not remove it itself.
    std::string OrphanedFile;

    static constexpr const char* OthersStillRunLine =
        "The script has ended; the job goes on until the processes it started have ended.";

private:
    std::error_code runChild(const std::vector<std::string>& argv);
    std::error_code runOwnCommand(Process& child);
    void deliver(const char* bytes, size_t size, std::string& pending);
    bool stop(Process& child);
    std::error_code stopped();
    void parseDuration(const std::string& line);
};
