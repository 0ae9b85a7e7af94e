#pragma once

#include <string>

// What the job runner reports to: a percent of the current tool run, answered with whether the
// run may go on, and the job's output as UTF-8 bytes. Implementations are never deleted through
// this interface.
class TTranscoderCallBack {
public:
    virtual bool ReportProgress(int percent) = 0;
    virtual void ReportOutput(std::string text) = 0;

protected:
    TTranscoderCallBack() = default;
    ~TTranscoderCallBack() = default;
};
