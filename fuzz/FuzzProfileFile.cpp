// Reads arbitrary bytes as a profile file: no crash, and whatever is loaded keeps the model's
// invariants.
#include "engine/Transcoder.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TTranscoder transcoder;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    transcoder.LoadProfileDocument(bytes, "fuzz.xml");
    // A second document merges its groups into the first one's.
    transcoder.LoadProfileDocument(bytes, "fuzz.xml");
    for (int i = 0; i < transcoder.Profiles->Count(); ++i) {
        const TKXProfile& profile = *transcoder.Profiles->Items(i);
        if (profile.Titles.Count() == 0 || profile.ResultFileNames.empty() || profile.PassCount < 1)
            std::abort();
        if (profile.Section && transcoder.Sections->IndexOf(profile.Section) < 0)
            std::abort();
        if (!profile.Script.empty() && profile.Script.back() != '\n')
            std::abort();
    }
    for (int i = 0; i < transcoder.Sections->Count(); ++i)
        if (transcoder.Sections->Items(i)->Titles.Count() == 0)
            std::abort();
    return 0;
}
