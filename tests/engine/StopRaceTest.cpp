// The stop against an interpreter that keeps starting commands: a command forked in the instant
// of the stop, still a copy of the interpreter or already its own program, gets exactly one
// SIGINT, whatever the interpreter does with SIGINT itself.
//
// Each case runs KORVEX_STOP_ROUNDS stops (3 unless set); a thousand in a row with every core
// busy is the measure of a stop that never loses a SIGINT.
#include "JobWatch.h"
#include "TempDir.h"
#include "engine/ProcessByFfmpeg.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <tuple>

namespace {

using namespace std::chrono_literals;

int Rounds() {
    const char* rounds = std::getenv("KORVEX_STOP_ROUNDS");
    return rounds != nullptr && std::atoi(rounds) > 0 ? std::atoi(rounds) : 3;
}

// Stops the run once the interpreter has said "ready" and keeps the group it named.
class StopWhenReady : public TProcessByFfmpegCallback {
public:
    void ProcessProgress(int, double, bool* stop) override {
        if (output_.NumberAfter("ready") > 0)
            *stop = true;
    }
    void ProcessOutput(std::string chunk) override { output_.ProcessOutput(std::move(chunk)); }
    pid_t Group() const { return output_.NumberAfter("ready"); }

private:
    jobwatch::SharedOutput output_;
};

// What each marker of the folder says, as "pid:count" words for those that do not say 1.
std::string MarkersOtherThanOne(const std::filesystem::path& folder) {
    std::string others;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".partial")
            continue;
        int count = -1;
        std::ifstream(entry.path()) >> count;
        if (count != 1)
            others += entry.path().filename().string() + ":" + std::to_string(count) + " ";
    }
    return others;
}

// The wait of each fork copy before its exec in ms, and what the interpreter does with SIGINT.
class ForkedInTheInstantTest : public ::testing::TestWithParam<std::tuple<int, const char*>> {};

TEST_P(ForkedInTheInstantTest, EveryCommandGetsOneSigintAndTheJobEndsLongBeforeTheGrace) {
    const auto [waitMs, disposition] = GetParam();
    for (int round = 0; round < Rounds(); ++round) {
        testsupport::TempDir markers;
        StopWhenReady callback;
        TProcessByFfmpeg runner;
        runner.CallBack = &callback;
        // A lost SIGINT leaves a command running until the kill at its end.
        runner.StopGrace = 30s;
        ASSERT_EQ(runner.Run({jobwatch::Helper(), "forkexec", std::to_string(waitMs), disposition,
                              markers.str()},
                             false),
                  S_OK);
        const pid_t group = callback.Group();
        ASSERT_GT(group, 0) << "round " << round;
        // Each command ends a moment after its SIGINT.
        const bool ended = jobwatch::GroupEndsWithin(group, 5s);
        const std::string left = ended ? "" : jobwatch::DescribeGroup(group);
        if (!ended)
            ::kill(-group, SIGKILL);
        ASSERT_TRUE(ended) << "round " << round << ": a command lost its SIGINT:\n" << left;
        ASSERT_EQ(MarkersOtherThanOne(markers.path()), "") << "round " << round;
        ASSERT_TRUE(jobwatch::StoppedJobsEndWithin(3s)) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Copies, ForkedInTheInstantTest,
                         ::testing::Combine(::testing::Values(0, 1, 2, 5, 50),
                                            ::testing::Values("trap", "ignore", "default")),
                         [](const auto& info) {
                             return std::string(std::get<1>(info.param)) + "Waits" +
                                    std::to_string(std::get<0>(info.param)) + "ms";
                         });

} // namespace
