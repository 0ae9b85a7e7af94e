// Feeds arbitrary tool output to the progress-line parser in chunks of up to 256 bytes, as the
// process runner reads them: no crash, every complete line is consumed, and the duration only
// grows.
#include "engine/ProcessByFfmpeg.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class Sink : public TProcessByFfmpegCallback {
public:
    void ProcessProgress(int, double, bool* stop) override { *stop = !*stop; }
    void ProcessOutput(std::string) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TProcessByFfmpeg runner;
    Sink sink;
    runner.CallBack = &sink;
    std::string pending;
    // The first byte picks the chunk size, so lines and CR LF pairs split at every place.
    const size_t chunk = size > 0 ? (data[0] % 256) + 1 : 1;
    for (size_t pos = size > 0 ? 1 : 0; pos < size; pos += chunk) {
        pending.append(reinterpret_cast<const char*>(data) + pos, std::min(chunk, size - pos));
        double before = runner.Duration;
        while (runner.ParseOutputLine(pending)) {
            if (runner.Duration < before)
                std::abort();
            before = runner.Duration;
        }
        if (pending.find_first_of("\r\n") != std::string::npos)
            std::abort();
    }
    return 0;
}
