#pragma once

#include "BatchTranscoder.h"

class TTranscoder;

// The program's job runner as the batch uses it.
class TTranscoderJobs final : public TBatchTranscoder {
public:
    explicit TTranscoderJobs(TTranscoder& transcoder) : FTranscoder(transcoder) {}

    std::optional<TJobProfile> Profile(int index) const override;
    int Transcode(const std::string& source, const std::string& outputFolder, int profileIndex,
                  std::vector<std::string>& results) override;

private:
    TTranscoder& FTranscoder;
};
