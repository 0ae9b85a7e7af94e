#pragma once

#include "engine/Transcoder.h"

#include <optional>
#include <string>
#include <vector>

// What a job takes from its profile.
struct TJobProfile {
    int passCount = 1;
    int postAction = 0;
};

// The job runner as the batch uses it. Transcode runs on the worker thread and reports the
// tool's progress and output through the batch's callback meanwhile.
class TBatchTranscoder {
public:
    // The profile at index; empty when no profile has that index.
    virtual std::optional<TJobProfile> Profile(int index) const = 0;
    // results receives every expanded result name of the profile. A result that is one of the
    // batch's files (its sources, the results of its earlier jobs) is refused as the source
    // itself is. report says why the job did not succeed.
    virtual TTranscodeResult Transcode(const std::string& source, const TOutputFolder& outputFolder,
                                       int profileIndex, std::vector<std::string>& results,
                                       const TBatchFiles& batch, TJobReport& report) = 0;

protected:
    TBatchTranscoder() = default;
    ~TBatchTranscoder() = default;
};
