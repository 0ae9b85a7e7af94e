#pragma once

#include <string>

// What the process runner reports to: every raw chunk of the child's output, and every parsed
// progress line (frame or -1, media seconds or -1.0). Storing true through stop asks the runner to
// stop the child. Implementations are never deleted through this interface.
class TProcessByFfmpegCallback {
public:
    virtual void ProcessProgress(int frame, double seconds, bool* stop) = 0;
    virtual void ProcessOutput(std::string chunk) = 0;

protected:
    TProcessByFfmpegCallback() = default;
    ~TProcessByFfmpegCallback() = default;
};

// Collects the whole raw output of one run (the file-information command).
class TProcessByFfmpegReceiver : public TProcessByFfmpegCallback {
public:
    void ProcessProgress(int, double, bool*) override {}
    void ProcessOutput(std::string chunk) override { Output += chunk; }

    std::string Output;
};
