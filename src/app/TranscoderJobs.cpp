#include "app/TranscoderJobs.h"

std::optional<TJobProfile> TTranscoderJobs::Profile(int index) const {
    if (index < 0 || index >= FTranscoder.Profiles->Count()) {
        return std::nullopt;
    }
    const TKXProfile* profile = FTranscoder.Profiles->Items(index);
    return TJobProfile{profile->PassCount, profile->PostAction};
}

TTranscodeResult TTranscoderJobs::Transcode(const std::string& source,
                                            const std::string& outputFolder, int profileIndex,
                                            std::vector<std::string>& results) {
    return FTranscoder.Transcode(source, outputFolder, profileIndex, results);
}
