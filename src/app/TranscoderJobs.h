/*
 * Wraps a TTranscoder, held by reference, as a TBatchTranscoder, so the batch reaches profiles and
 * jobs only through that interface. The transcoder must outlive this object.
 */
#pragma once

#include "app/BatchTranscoder.h"

// The program's job runner as the batch uses it.
class TTranscoderJobs final : public TBatchTranscoder {
public:
    explicit TTranscoderJobs(TTranscoder& transcoder) : transcoder_(transcoder) {}

    std::optional<TJobProfile> Profile(int index) const override;
    TTranscodeResult Transcode(const std::string& source, const TOutputFolder& outputFolder,
                               int profileIndex, std::vector<std::string>& results,
                               const TBatchFiles& batch, TJobReport& report) override;

private:
    TTranscoder& transcoder_;
};
