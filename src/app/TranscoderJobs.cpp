/*
 * Adapts a TTranscoder to the batch's TBatchTranscoder interface. Profile looks up a profile by
 * position and returns its pass count and post action. Transcode passes every argument through
 * unchanged.
 */
#include "app/TranscoderJobs.h"

std::optional<TJobProfile> TTranscoderJobs::Profile(int index) const {
    // An index outside the transcoder's profile list gives no profile instead of an item.
    if (index < 0 || index >= transcoder_.Profiles->Count()) {
        return std::nullopt;
    }
    const TKXProfile* profile = transcoder_.Profiles->Items(index);
    return TJobProfile{profile->PassCount, profile->PostAction};
}

TTranscodeResult TTranscoderJobs::Transcode(const std::string& source,
                                            const TOutputFolder& outputFolder, int profileIndex,
                                            std::vector<std::string>& results,
                                            const TBatchFiles& batch, TJobReport& report) {
    return transcoder_.Transcode(source, outputFolder, profileIndex, results, batch, report);
}
