// Throughput of the progress-line parser on a realistic mix of ffmpeg output, fed in 256-byte
// chunks as the process runner reads them.
#include "engine/ProcessByFfmpeg.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

// Counts progress callbacks. DoNotOptimize keeps the parsed frame and time from being optimised
// away.
class CountingCallback : public TProcessByFfmpegCallback {
public:
    void ProcessProgress(int frame, double seconds, bool*) override {
        benchmark::DoNotOptimize(frame);
        benchmark::DoNotOptimize(seconds);
        ++calls;
    }
    // Other output lines are thrown away, so only parsing is timed.
    void ProcessOutput(std::string) override {}
    long calls = 0;
};

// A header as ffmpeg prints it, then 2,000 progress lines that end in \r rather than \n, with a
// libx264 line ending in \n after every 200th one.
std::string ffmpegOutput() {
    std::string out =
        "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '/media/holiday clip.mp4':\n"
        "  Metadata:\n    major_brand     : isom\n    encoder         : Lavf59.27.100\n"
        "  Duration: 00:42:17.36, start: 0.000000, bitrate: 2310 kb/s\n"
        "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), "
        "yuv420p(progressive), 1920x1080, 2178 kb/s, 25 fps, 25 tbr, 12800 tbn\n"
        "  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, "
        "stereo, fltp, 128 kb/s\n"
        "Stream mapping:\n  Stream #0:0 -> #0:0 (h264 (native) -> h264 (libx264))\n"
        "Press [q] to stop, [?] for help\n";
    for (int i = 1; i <= 2000; ++i) {
        // Each line is 50 centiseconds later than the one before. For i = 2000, cs = 100000, which
        // prints time=00:16:40.00.
        const int cs = i * 50;
        char line[160];
        std::snprintf(line, sizeof line,
                      "frame=%5d fps= 98 q=28.0 size=%8dkB time=%02d:%02d:%02d.%02d "
                      "bitrate=2198.4kbits/s speed=3.91x    \r",
                      i * 12, i * 33, cs / 360000, cs / 6000 % 60, cs / 100 % 60, cs % 100);
        out += line;
        if (i % 200 == 0)
            out += "[libx264 @ 0x55d0c8a3c340] frame I:12 Avg QP:20.11 size: 61234\n";
    }
    return out;
}

void BM_ParseOutputLine(benchmark::State& state) {
    const std::string output = ffmpegOutput();
    TProcessByFfmpeg runner;
    CountingCallback callback;
    runner.CallBack = &callback;
    for (auto _ : state) {
        std::string pending;
        // Output arrives in 256-byte chunks, and the last chunk can be shorter. After each chunk
        // the parser is called until it returns false, so a line split across two chunks waits in
        // pending for the rest.
        for (size_t pos = 0; pos < output.size(); pos += 256) {
            pending.append(output, pos, 256);
            while (runner.ParseOutputLine(pending)) {
            }
        }
        // Whatever is left in pending stays there, and it is kept alive so the loop is not
        // optimised away.
        benchmark::DoNotOptimize(pending);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * output.size()));
}
BENCHMARK(BM_ParseOutputLine);

} // namespace

BENCHMARK_MAIN();
