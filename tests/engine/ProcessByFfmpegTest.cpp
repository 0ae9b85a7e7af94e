#include "engine/ProcessByFfmpeg.h"
#include "ProcessWatch.h"
#include "TempDir.h"
#include "platform/StopRequest.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

const std::string Helper = KORVEX_PROCESS_HELPER;

struct Progress {
    int frame;
    double seconds;
    bool operator==(const Progress& o) const { return frame == o.frame && seconds == o.seconds; }
};

std::ostream& operator<<(std::ostream& os, const Progress& p) {
    return os << "(" << p.frame << ", " << p.seconds << ")";
}

class Recorder : public TProcessByFfmpegCallback {
public:
    void ProcessProgress(int frame, double seconds, bool* stop) override {
        progress.push_back({frame, seconds});
        events.push_back('P');
        if (stopAtProgress)
            *stop = true;
    }
    void ProcessOutput(std::string chunk) override {
        chunks.push_back(chunk);
        events.push_back('O');
    }
    std::string output() const {
        std::string all;
        for (const auto& c : chunks)
            all += c;
        return all;
    }

    std::vector<Progress> progress;
    std::vector<std::string> chunks;
    std::string events;
    bool stopAtProgress = false;
};

class ParseOutputLineTest : public ::testing::Test {
protected:
    ParseOutputLineTest() { runner.CallBack = &recorder; }
    // Feeds the text and consumes every complete line, as the runner does after each chunk.
    void feed(std::string text) {
        pending += text;
        while (runner.ParseOutputLine(pending)) {
        }
    }
    TProcessByFfmpeg runner;
    Recorder recorder;
    std::string pending;
};

TEST_F(ParseOutputLineTest, NoLineEndLeavesPendingAlone) {
    pending = "frame=  1 time=00:00:01.00";
    EXPECT_FALSE(runner.ParseOutputLine(pending));
    EXPECT_EQ(pending, "frame=  1 time=00:00:01.00");
    EXPECT_TRUE(recorder.progress.empty());
}

TEST_F(ParseOutputLineTest, CutsAtCrLfCrOrLfInOrder) {
    pending = "time=1.00\r\ntime=2.00\rtime=3.00\ntail";
    EXPECT_TRUE(runner.ParseOutputLine(pending));
    EXPECT_EQ(pending, "time=2.00\rtime=3.00\ntail");
    EXPECT_TRUE(runner.ParseOutputLine(pending));
    EXPECT_TRUE(runner.ParseOutputLine(pending));
    EXPECT_FALSE(runner.ParseOutputLine(pending));
    EXPECT_EQ(pending, "tail");
    EXPECT_EQ(recorder.progress, (std::vector<Progress>{{-1, 1.0}, {-1, 2.0}, {-1, 3.0}}));
}

TEST_F(ParseOutputLineTest, CrLfSplitBetweenReadsCountsAsTwoLineEnds) {
    feed("time=1.00\r");
    feed("\ntime=2.00\r\n");
    EXPECT_EQ(recorder.progress, (std::vector<Progress>{{-1, 1.0}, {-1, 2.0}}));
    EXPECT_TRUE(pending.empty());
}

TEST_F(ParseOutputLineTest, DurationIsTheLongestSeen) {
    struct Case {
        const char* lines;
        double duration;
    };
    const Case cases[] = {
        {"  Duration: 00:01:02.50, start: 0.000000, bitrate: 1 kb/s\n", 62.5},
        {"  Duration: 12:00:00.00, start\n", 43200.0},
        {"  Duration: 12:00:01.05\n  Duration: 00:00:05.00\n", 43201.05},
        {"  Duration: 00:00:05.00\n  Duration: 00:10:00.00\n", 600.0},
        {"  Duration: N/A, start: 0.000000\n", 0.0},
        {"  duration: 00:00:05.00\n", 0.0},
        {"Duration: 00:00:05\n", 0.0},
    };
    for (const Case& c : cases) {
        runner.Duration = 0.0;
        feed(c.lines);
        EXPECT_DOUBLE_EQ(runner.Duration, c.duration) << c.lines;
    }
    EXPECT_TRUE(recorder.progress.empty());
}

TEST_F(ParseOutputLineTest, FrameAndTimeRules) {
    struct Case {
        const char* line;
        std::vector<Progress> expected;
    };
    const Case cases[] = {
        {"frame=  120 fps=0.0 q=28.0 size=  256kB time=00:01:02.50 bitrate=33.5kbits/s\r",
         {{120, 62.5}}},
        {"size=  256kB time=00:00:04.00 bitrate=1\r", {{-1, 4.0}}},
        {"  frame=  3 time=00:00:01.00\r", {{-1, 1.0}}}, // frame counts only at the start
        {"frame=   48 fps=0.0 q=-0.0 size=N/A time=N/A bitrate=N/A\r", {{48, -1.0}}},
        {"size=  1kB time=4.5 bitrate=1\n", {{-1, 4.05}}}, // digits after the point: hundredths
        {"size=  1kB time=12.34\n", {{-1, 12.34}}},
        {"time=-00:00:00.04 bitrate\r", {{-1, 0.04}}},
        {"time=-1.50\r", {{-1, -1 + 0.5}}},
        {"overtime=00:00:02.00\n", {{-1, 2.0}}},
        {"frame=\n", {{-1, -1.0}}},  // the scan meets the end: still reported
        {"x time=\n", {{-1, -1.0}}}, // the same for the time
        {"Stream #0:0: Video: h264\n", {}},
        {"\n", {}},
    };
    for (const Case& c : cases) {
        recorder.progress.clear();
        feed(c.line);
        EXPECT_EQ(recorder.progress, c.expected) << c.line;
    }
}

TEST_F(ParseOutputLineTest, StopFlagReachesTheCallbackThroughThePointer) {
    recorder.stopAtProgress = true;
    feed("time=1.00\n");
    EXPECT_TRUE(runner.StopFlag);
}

TEST_F(ParseOutputLineTest, HugeNumbersDoNotOverflow) {
    feed("Duration: 99999999999:99999999999:99999999999.99999999999\n");
    feed("frame=99999999999 time=-99999999999:0:0.0\n");
    EXPECT_GT(runner.Duration, 0.0);
    ASSERT_EQ(recorder.progress.size(), 1u);
    EXPECT_EQ(recorder.progress[0].frame, 2147483647);
}

class ProcessByFfmpegRunTest : public ::testing::Test {
protected:
    ProcessByFfmpegRunTest() { runner.CallBack = &recorder; }
    HRESULT sh(const std::string& script, bool parse) {
        return runner.Run({"/bin/sh", "-c", script}, parse);
    }
    TProcessByFfmpeg runner;
    Recorder recorder;
};

TEST_F(ProcessByFfmpegRunTest, SilentChildGivesItsExitCodeAndNoCallbacks) {
    EXPECT_EQ(runner.Run({Helper, "exit", "3"}, true), S_OK);
    EXPECT_EQ(runner.ExitCode, 3u);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(ProcessByFfmpegRunTest, ChildEndedBySignalIsNotSuccess) {
    EXPECT_EQ(runner.Run({Helper, "signal", std::to_string(SIGSEGV)}, true), S_OK);
    EXPECT_EQ(runner.ExitCode, 128u + SIGSEGV);
}

TEST_F(ProcessByFfmpegRunTest, StandardErrorArrivesThroughTheSamePipe) {
    EXPECT_EQ(runner.Run({Helper, "stderr", "only stderr\n"}, true), S_OK);
    EXPECT_EQ(recorder.output(), "only stderr\n");
}

TEST_F(ProcessByFfmpegRunTest, ChunksAreAtMost256Bytes) {
    EXPECT_EQ(runner.Run({Helper, "repeat", "0123456789", "100"}, false), S_OK);
    size_t total = 0;
    for (const auto& chunk : recorder.chunks) {
        EXPECT_LE(chunk.size(), 256u);
        total += chunk.size();
    }
    EXPECT_EQ(total, 1000u);
    EXPECT_GE(recorder.chunks.size(), 4u);
}

TEST_F(ProcessByFfmpegRunTest, WithoutParsingEveryChunkIsFollowedByOneZeroProgress) {
    EXPECT_EQ(runner.Run({Helper, "repeat", "time=1.00\n", "60"}, false), S_OK);
    ASSERT_FALSE(recorder.chunks.empty());
    EXPECT_EQ(recorder.events, [&] {
        std::string expected;
        for (size_t i = 0; i < recorder.chunks.size(); ++i)
            expected += "OP";
        return expected;
    }());
    for (const Progress& p : recorder.progress)
        EXPECT_EQ(p, (Progress{0, 0.0}));
}

TEST_F(ProcessByFfmpegRunTest, ReceiverKeepsCharactersSplitAcrossReads) {
    const std::string text = std::string(255, 'a') + "Ж" + "b";
    TProcessByFfmpegReceiver receiver;
    runner.CallBack = &receiver;
    EXPECT_EQ(runner.Run({Helper, "stdout", text}, false), S_OK);
    EXPECT_EQ(receiver.Output, text);
}

TEST_F(ProcessByFfmpegRunTest, ProgressLinesOfARealChildAreParsedInOrder) {
    EXPECT_EQ(sh("printf '  Duration: 00:00:10.00, start\\r\\n'; "
                 "printf 'frame=    5 time=00:00:05.00 bitrate\\r'; "
                 "printf 'frame=   10 time=00:00:10.00 bitrate\\r\\n'",
                 true),
              S_OK);
    EXPECT_DOUBLE_EQ(runner.Duration, 10.0);
    EXPECT_EQ(recorder.progress, (std::vector<Progress>{{5, 5.0}, {10, 10.0}}));
    EXPECT_EQ(recorder.events.front(), 'O');
    // The duration starts again from zero with every run.
    EXPECT_EQ(sh("exit 0", true), S_OK);
    EXPECT_EQ(runner.Duration, 0.0);
}

TEST_F(ProcessByFfmpegRunTest, MissingProgramFailsWithTheSystemText) {
    EXPECT_EQ(runner.Run({"/nonexistent/ffmpeg", "-i", "x"}, true), E_FAIL);
    EXPECT_EQ(runner.ErrorText, std::strerror(ENOENT));
    EXPECT_TRUE(recorder.events.empty());
    // The text stays until the next failure.
    EXPECT_EQ(sh("exit 0", true), S_OK);
    EXPECT_EQ(runner.ErrorText, std::strerror(ENOENT));
}

TEST_F(ProcessByFfmpegRunTest, StopEndsTheGroupAtOnceAndSkipsLaterCommands) {
    testsupport::TempDir dir;
    const std::string marker = dir.str() + "/later";
    recorder.stopAtProgress = true;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(sh("echo \"group $$\"; printf 'Duration: 00:01:00.00\\nframe= 1 time=00:00:01.00\\r';"
                 " sleep 30; touch '" +
                     marker + "'",
                 true),
              S_OK);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, std::chrono::seconds(2));
    EXPECT_EQ(runner.ExitCode, 0u);
    const std::string out = recorder.output();
    const pid_t group = std::stoi(out.substr(out.find("group ") + 6));
    // The sleep that the interpreter was just starting may miss the SIGINT; it is killed after
    // the grace.
    bool ended = false;
    for (int i = 0; i < 4 && !ended; ++i)
        ended = testsupport::GroupEnds(group);
    EXPECT_TRUE(ended);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(marker));
    // The next run starts with a cleared flag.
    recorder.stopAtProgress = false;
    EXPECT_EQ(sh("printf 'time=1.00\\n'; exit 4", true), S_OK);
    EXPECT_EQ(runner.ExitCode, 4u);
}

// The group id the child's script wrote into the file, once it is there.
pid_t waitForGroupFile(const std::string& file) {
    pid_t group = 0;
    for (int i = 0; i < 1000 && group <= 0; ++i) {
        std::ifstream(file) >> group;
        if (group <= 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return group;
}

struct TSilentStopCase {
    const char* name;
    // Run after the group id is written; the tool prints nothing meanwhile.
    const char* tail;
    // Whether the group is left to be killed after the grace.
    bool ignoresTheStop;
};

void PrintTo(const TSilentStopCase& c, std::ostream* out) {
    *out << c.name;
}

class SilentStopTest : public ::testing::TestWithParam<TSilentStopCase> {};

// A tool that never prints (a source that never answers) is stopped by the stop descriptor at
// once, and one that cannot act on the stop is killed after the grace.
TEST_P(SilentStopTest, TheStopDescriptorEndsTheGroupOfAChildThatPrintsNothing) {
    testsupport::TempDir dir;
    const std::string groupFile = dir.str() + "/group";
    const std::string marker = dir.str() + "/later";
    StopRequest stop;
    TProcessByFfmpeg runner;
    runner.StopDescriptor = stop.Descriptor();
    pid_t group = 0;
    std::thread stopper([&] {
        group = waitForGroupFile(groupFile);
        stop.Set();
    });
    const HRESULT hr = runner.Run({"/bin/sh", "-c",
                                   std::string(GetParam().tail) + "; echo $$ > '" + groupFile +
                                       "'; sleep 30; touch '" + marker + "'"},
                                  true);
    stopper.join();
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(runner.ExitCode, 0u);
    ASSERT_GT(group, 0);
    if (GetParam().ignoresTheStop) {
        // Still running within the grace, gone after it.
        EXPECT_GT(testsupport::LiveProcessesInGroup(group), 0);
        std::this_thread::sleep_for(TProcessByFfmpeg::StopGrace);
    }
    EXPECT_TRUE(testsupport::GroupEnds(group));
    EXPECT_FALSE(std::filesystem::exists(marker));
}

INSTANTIATE_TEST_SUITE_P(
    Tools, SilentStopTest,
    ::testing::Values(TSilentStopCase{"EndsOnTheStop", "true", false},
                      // Ignored signals are inherited, so the sleep ignores them too.
                      TSilentStopCase{"IgnoresTheStop", "trap '' INT TERM", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProcessByFfmpegRunTest, WithoutCallbackTheRunStillParses) {
    runner.CallBack = nullptr;
    EXPECT_EQ(sh("printf 'Duration: 00:00:03.00\\n'; exit 2", true), S_OK);
    EXPECT_DOUBLE_EQ(runner.Duration, 3.0);
    EXPECT_EQ(runner.ExitCode, 2u);
}

} // namespace
