#include "engine/ProcessByFfmpeg.h"
#include "ProcessWatch.h"
#include "TempDir.h"
#include "platform/Process.h"
#include "platform/StopRequest.h"

#include <atomic>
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
    // Also the sleep that the interpreter was just starting when the stop came.
    EXPECT_TRUE(testsupport::GroupEnds(group));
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
    // The command that runs before the stop comes; none lets it come at any point after the
    // group id is written, also while the interpreter starts the sleep.
    const char* runningTool = "";
};

void PrintTo(const TSilentStopCase& c, std::ostream* out) {
    *out << c.name;
}

class SilentStopTest : public ::testing::TestWithParam<TSilentStopCase> {};

// A tool that never prints (a source that never answers) is stopped by the stop descriptor at
// once, also one whose script has sent its output elsewhere, and one that cannot act on the
// stop is killed after the grace.
TEST_P(SilentStopTest, TheStopDescriptorEndsTheGroupOfAChildThatPrintsNothing) {
    const TSilentStopCase& c = GetParam();
    testsupport::TempDir dir;
    const std::string groupFile = dir.str() + "/group";
    const std::string marker = dir.str() + "/later";
    StopRequest stop;
    TProcessByFfmpeg runner;
    runner.StopDescriptor = stop.Descriptor();
    // The stopper writes it while the run may still go on.
    std::atomic<pid_t> group{0};
    std::atomic<bool> returned{false};
    bool rescued = false;
    std::thread stopper([&] {
        group = waitForGroupFile(groupFile);
        testsupport::WaitUntil(
            [&] {
                return *c.runningTool == '\0' ||
                       testsupport::LiveProcessesInGroup(group, c.runningTool) > 0;
            },
            std::chrono::seconds(10));
        stop.Set();
        // A run that misses the stop is ended here, so that the fault fails the test at once.
        if (!testsupport::WaitUntil([&] { return returned.load(); }, std::chrono::seconds(3))) {
            rescued = true;
            ::kill(-group, SIGKILL);
        }
    });
    const HRESULT hr = runner.Run(
        {"/bin/sh", "-c",
         std::string(c.tail) + "; echo $$ > '" + groupFile + "'; sleep 30; touch '" + marker + "'"},
        true);
    returned = true;
    const bool runsAfterTheStop = group > 0 && testsupport::LiveProcessesInGroup(group) > 0;
    stopper.join();
    EXPECT_FALSE(rescued) << "the run did not end on the stop";
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(runner.ExitCode, 0u);
    ASSERT_GT(group, 0);
    if (c.ignoresTheStop) {
        // Still running within the grace, gone after it.
        EXPECT_TRUE(runsAfterTheStop);
        EXPECT_TRUE(
            testsupport::WaitUntil([&] { return testsupport::LiveProcessesInGroup(group) == 0; },
                                   TProcessByFfmpeg::DefaultStopGrace + std::chrono::seconds(3)));
    }
    EXPECT_TRUE(testsupport::GroupEnds(group));
    EXPECT_FALSE(std::filesystem::exists(marker));
}

INSTANTIATE_TEST_SUITE_P(
    Tools, SilentStopTest,
    ::testing::Values(TSilentStopCase{"EndsOnTheStop", "true", false},
                      TSilentStopCase{"ClosedItsOutput", "exec >/dev/null 2>&1", false, "sleep"},
                      // Ignored signals are inherited, so the sleep ignores them too.
                      TSilentStopCase{"IgnoresTheStop", "trap '' INT TERM", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Stops the run once the tool has said "ready" and keeps the group it named.
class StopWhenReady : public TProcessByFfmpegCallback {
public:
    void ProcessProgress(int, double, bool* stop) override {
        const size_t at = output.find("ready ");
        if (at != std::string::npos && output.find('\n', at) != std::string::npos) {
            group = std::stoi(output.substr(at + 6));
            *stop = true;
        }
    }
    void ProcessOutput(std::string chunk) override { output += chunk; }

    std::string output;
    pid_t group = 0;
};

struct TFinishingCase {
    const char* name;
    // What the tool still prints once it has been stopped.
    long bytes;
};

void PrintTo(const TFinishingCase& c, std::ostream* out) {
    *out << c.name;
}

class FinishingToolTest : public ::testing::TestWithParam<TFinishingCase> {};

// A stopped tool finishes its output file: it gets one SIGINT, neither a second one nor a
// broken pipe while it writes its last lines, however many, and is not killed meanwhile.
TEST_P(FinishingToolTest, AStoppedToolGetsOneSigintAndFinishesItsFile) {
    testsupport::TempDir dir;
    const std::string marker = dir.str() + "/finished";
    StopWhenReady callback;
    TProcessByFfmpeg runner;
    runner.CallBack = &callback;
    // Long enough that a loaded machine cannot make the tool's end look like the kill.
    runner.StopGrace = std::chrono::seconds(30);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(runner.Run({"/bin/sh", "-c",
                          "'" + Helper + "' interrupted '" + marker + "' " +
                              std::to_string(GetParam().bytes) + "; echo after"},
                         false),
              S_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - start, runner.StopGrace);
    ASSERT_GT(callback.group, 0);
    // Within the grace, so the tool was not killed at its end.
    EXPECT_TRUE(
        testsupport::WaitUntil([&] { return std::filesystem::exists(marker); }, runner.StopGrace))
        << "the tool did not finish its file";
    int interrupts = -1;
    std::ifstream(marker) >> interrupts;
    EXPECT_EQ(interrupts, 1);
    EXPECT_TRUE(testsupport::GroupEnds(callback.group));
    EXPECT_EQ(callback.output.find("after"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Tools, FinishingToolTest,
                         ::testing::Values(TFinishingCase{"PrintsALittle", 1000},
                                           // More than a pipe holds.
                                           TFinishingCase{"PrintsALot", 1 << 20}),
                         [](const auto& info) { return std::string(info.param.name); });

// How a script's trap starts its clean-up, which writes `$M` a moment later.
struct TTrapCase {
    const char* name;
    const char* trap;
};

void PrintTo(const TTrapCase& c, std::ostream* out) {
    *out << c.name;
}

class TrapTest : public ::testing::TestWithParam<TTrapCase> {};

// A script that traps the stop cleans up after itself: the commands that its trap starts, or the
// program that it starts in its own place, are its answer to the stop and get no SIGINT of their
// own.
TEST_P(TrapTest, AScriptThatTrapsTheStopFinishesItsCleanUp) {
    testsupport::TempDir dir;
    const std::string groupFile = dir.str() + "/group";
    const std::string marker = dir.str() + "/cleaned";
    const std::string cleanUp = dir.str() + "/cleanup.sh";
    std::ofstream(cleanUp) << "sleep 0.3 && echo cleaned > '" << marker << "'\n";
    std::string trap = GetParam().trap;
    trap.replace(trap.find("$M"), 2, cleanUp);
    StopRequest stop;
    TProcessByFfmpeg runner;
    runner.StopDescriptor = stop.Descriptor();
    pid_t group = 0;
    std::thread stopper([&] {
        group = waitForGroupFile(groupFile);
        // The trap runs once the command that the stop reached has ended.
        testsupport::WaitUntil(
            [&] { return testsupport::LiveProcessesInGroup(group, "sleep") > 0; },
            std::chrono::seconds(10));
        stop.Set();
    });
    EXPECT_EQ(runner.Run(
                  {"/bin/sh", "-c",
                   "trap '" + trap + "' INT TERM; echo $$ > '" + groupFile + "'; sleep 30; exit 0"},
                  false),
              S_OK);
    stopper.join();
    ASSERT_GT(group, 0);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return std::filesystem::exists(marker); },
                                       std::chrono::seconds(4)))
        << "the clean-up was stopped";
    EXPECT_TRUE(testsupport::GroupEnds(group));
}

INSTANTIATE_TEST_SUITE_P(Traps, TrapTest,
                         ::testing::Values(TTrapCase{"RunsItsCleanUp", "/bin/sh $M; exit 130"},
                                           TTrapCase{"ExecsItsCleanUp", "exec /bin/sh $M"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An interpreter that catches SIGINT passes its handler on to the child it forks until the
// child starts its command, and it may fork again between the SIGINT and its end: the stop
// must reach such commands too. Each round stops the loop at another point of it.
TEST(ProcessStopTest, ACommandForkedInTheInstantOfTheStopEndsWithTheRest) {
    for (int round = 0; round < 20; ++round) {
        StopWhenReady callback;
        TProcessByFfmpeg runner;
        runner.CallBack = &callback;
        EXPECT_EQ(runner.Run({Helper, "forks"}, false), S_OK);
        ASSERT_GT(callback.group, 0);
        // Well within the grace, after which whatever is left would be killed.
        ASSERT_TRUE(testsupport::GroupEnds(callback.group)) << "round " << round;
    }
}

TEST_F(ProcessByFfmpegRunTest, WithoutCallbackTheRunStillParses) {
    runner.CallBack = nullptr;
    EXPECT_EQ(sh("printf 'Duration: 00:00:03.00\\n'; exit 2", true), S_OK);
    EXPECT_DOUBLE_EQ(runner.Duration, 3.0);
    EXPECT_EQ(runner.ExitCode, 2u);
}

} // namespace
