#include "engine/ProcessByFfmpeg.h"

#include "engine/ScanFormatted.h"
#include "platform/Process.h"

#include <algorithm>
#include <csignal>
#include <cstring>

namespace {

constexpr size_t ChunkSize = 256;

double hmsToSeconds(const int (&v)[4]) {
    return v[3] / 100.0 + v[2] + 60.0 * (v[1] + 60.0 * v[0]);
}

// Finds the first occurrence of marker; rest is the text right after it.
bool after(const std::string& line, const char* marker, std::string_view& rest) {
    const size_t pos = line.find(marker);
    if (pos == std::string::npos)
        return false;
    rest = std::string_view(line).substr(pos + std::strlen(marker));
    return true;
}

} // namespace

HRESULT TProcessByFfmpeg::Run(const std::vector<std::string>& argv, bool parseProgress) {
    Duration = 0.0;
    ParseProgress = parseProgress;
    return Execute(argv);
}

HRESULT TProcessByFfmpeg::Execute(const std::vector<std::string>& argv) {
    const std::error_code error = runChild(argv);
    if (!error)
        return S_OK;
    ErrorText = error.message();
    return E_FAIL;
}

std::error_code TProcessByFfmpeg::runChild(const std::vector<std::string>& argv) {
    StopFlag = false;
    auto [child, error] = Process::Start(argv, OrphanedFile);
    if (error)
        return error;
    if (OwnCommandOnly)
        return runOwnCommand(child);

    std::string pending;
    // Once a stop has fallen back to killing the child alone, its output is read to the end as
    // after any other end, and no second stop is tried.
    bool killed = false;
    const auto watching = [&] { return StopDescriptor >= 0 && !killed; };
    char buffer[ChunkSize];
    for (;;) {
        if (watching() && !child.AwaitOutput(StopDescriptor)) {
            if (stop(child))
                return stopped();
            killed = true;
            continue;
        }
        const auto [n, readError] = child.Read(buffer, sizeof buffer);
        if (readError)
            return readError; // the child is left to run; it is reaped when it ends
        if (n == 0)
            break;
        deliver(buffer, n, pending);
        if (StopFlag && !killed) {
            if (stop(child))
                return stopped();
            killed = true;
        }
    }
    // A script that has sent its own output elsewhere has closed the pipe long before its end.
    if (watching() && !child.AwaitEnd(StopDescriptor)) {
        if (stop(child))
            return stopped();
        killed = true;
    }
    const auto [code, waitError] = child.Wait();
    ExitCode = (!waitError && !killed) ? code : 0;
    // The job ends with the last of its processes: a result that a background command of the
    // script writes is there when the job has ended.
    if (!killed && child.OthersRunning()) {
        if (CallBack)
            CallBack->ProcessOutput(std::string("\n").append(OthersStillRunLine).append("\n"));
        if (!child.AwaitJobEnd(StopDescriptor) && stop(child))
            return stopped();
    }
    return {};
}

// What the command wrote before its end is in the pipe once its end is known; what comes after it
// is its leftovers' and is not waited for.
std::error_code TProcessByFfmpeg::runOwnCommand(Process& child) {
    std::string pending;
    char buffer[ChunkSize];
    for (;;) {
        if (!child.AwaitOutputOrEnd(StopDescriptor)) {
            stop(child);
            return stopped();
        }
        if (child.Ended())
            break;
        const auto [n, readError] = child.Read(buffer, sizeof buffer);
        if (readError)
            return readError;
        if (n == 0)
            break;
        deliver(buffer, n, pending);
        if (StopFlag) {
            stop(child);
            return stopped();
        }
    }
    for (size_t left = child.OutputReady(); left > 0;) {
        const auto [n, readError] = child.Read(buffer, std::min(left, sizeof buffer));
        if (readError || n == 0)
            break;
        deliver(buffer, n, pending);
        left -= n;
    }
    if (!child.AwaitEnd(StopDescriptor)) {
        stop(child);
        return stopped();
    }
    const auto [code, waitError] = child.Wait();
    ExitCode = waitError ? 0 : code;
    if (child.OthersRunning())
        child.StopJob(SIGINT, SIGTERM, StopGrace);
    return {};
}

std::error_code TProcessByFfmpeg::stopped() {
    ExitCode = 0;
    return {};
}

void TProcessByFfmpeg::deliver(const char* bytes, size_t size, std::string& pending) {
    if (CallBack) {
        CallBack->ProcessOutput(std::string(bytes, size));
        if (!ParseProgress)
            CallBack->ProcessProgress(0, 0.0, &StopFlag);
    }
    if (ParseProgress) {
        pending.append(bytes, size);
        while (ParseOutputLine(pending)) {
        }
    }
}

// SIGINT lets the tool finish its output file; SIGTERM ends the interpreter so that no later
// command of the script starts. Every process of the job gets SIGINT once in each program it
// runs, whatever its session or group: ffmpeg takes a second one as a request to break off its
// output, and then fails to write the end of the file; one that the interpreter starts in the
// instant of the stop gets its own. Whatever of the job still runs after the grace (a tool
// blocked opening a source that never answers, or one that ignores the stop) is killed, so
// nothing of the run is left behind.
bool TProcessByFfmpeg::stop(Process& child) {
    if (!child.StopJob(SIGINT, SIGTERM, StopGrace))
        return true;
    child.Signal(SIGKILL);
    StopFlag = false;
    return false;
}

bool TProcessByFfmpeg::ParseOutputLine(std::string& pending) {
    const size_t end = pending.find_first_of("\r\n");
    if (end == std::string::npos)
        return false;
    size_t next = end + 1;
    if (pending[end] == '\r' && next < pending.size() && pending[next] == '\n')
        ++next;
    const std::string line = pending.substr(0, end);
    pending.erase(0, next);

    parseDuration(line);

    int frame = -1;
    int frameResult = 0;
    std::string_view rest;
    if (line.find("frame=") != std::string::npos) {
        int value[1] = {-1};
        frameResult = ScanFormatted(line, "frame= %d", value);
        if (frameResult == 1)
            frame = value[0];
    }

    double seconds = -1.0;
    int timeResult = 0;
    if (after(line, "time=", rest)) {
        int v[4] = {};
        timeResult = ScanFormatted(rest, "%d.%d", std::span<int>(v, 2));
        if (timeResult == 2) {
            seconds = v[0] + v[1] / 100.0;
        } else {
            timeResult = ScanFormatted(rest, "%d:%d:%d.%d", v);
            if (timeResult == 4)
                seconds = hmsToSeconds(v);
        }
    }

    if ((frameResult != 0 || timeResult != 0) && CallBack)
        CallBack->ProcessProgress(frame, seconds, &StopFlag);
    return true;
}

void TProcessByFfmpeg::parseDuration(const std::string& line) {
    std::string_view rest;
    if (!after(line, "Duration: ", rest))
        return;
    int v[4] = {};
    if (ScanFormatted(rest, "%d:%d:%d.%d", v) != 4)
        return;
    const double value = hmsToSeconds(v);
    if (value > Duration)
        Duration = value;
}
