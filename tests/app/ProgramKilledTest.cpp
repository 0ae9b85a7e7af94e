// The built program killed outright (SIGKILL) while a job runs: its job is stopped without it.
#include "BundleCopy.h"
#include "ProcessWatch.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::BundleCopy;

namespace {

// How long a stopped job has before what remains of it is killed.
constexpr auto StopGrace = 5s;

// A sleep's length that no other test running now uses, so that the test finds its own sleeps
// by their command lines.
std::string UniqueSeconds() {
    return std::to_string(300000 + ::getpid() % 100000);
}

int SleepCount(const std::string& seconds) {
    return static_cast<int>(testsupport::SleepsRunning(seconds).size());
}

struct TKilledCase {
    const char* name;
    // The profile's script; `$S` is the unique sleep length.
    const char* script;
    // How many sleeps of that length the job runs.
    int sleeps;
    // Whether the job converts a clip with the real ffmpeg.
    bool converts;
};

void PrintTo(const TKilledCase& c, std::ostream* out) {
    *out << c.name;
}

std::string Profile(const TKilledCase& c, const std::string& seconds) {
    std::string script = c.script;
    for (size_t at; (at = script.find("$S")) != std::string::npos;)
        script.replace(at, 2, seconds);
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<OstrelTranscoderConfig Version="1">
  <Profile>
    <Title Lang="EN">Long</Title>
    <Script><![CDATA[)" +
           script + R"(]]></Script>
    <ResultFileName>{OP}/{IN}.long.mkv</ResultFileName>
  </Profile>
</OstrelTranscoderConfig>
)";
}

class ProgramKilledTest : public ::testing::TestWithParam<TKilledCase> {};

// Nothing of the job runs one second after the grace that a stop would have given it, and the
// job's script file is gone.
TEST_P(ProgramKilledTest, NothingOfTheJobOutlivesTheGraceAfterTheProgramsDeath) {
    const TKilledCase& c = GetParam();
    BundleCopy bundle;
    bundle.RemoveShippedProfiles();
    const std::string seconds = UniqueSeconds();
    bundle.AddProfileFile("test.xml", Profile(c, seconds));
    const fs::path out = bundle.Work() / "out";
    fs::create_directories(out);
    const fs::path clip = bundle.Work() / "clip.mp4";
    if (c.converts)
        testsupport::MakeClip(clip, 30);
    else
        std::ofstream(clip) << "x";
    const auto program = bundle.Start(
        {"-l", "en", "-p", R"({"Selected":["Long"]})", "-o", out.string(), "-r", clip.string()});
    ASSERT_TRUE(program->waitForStarted(10000));
    pid_t group = 0;
    const bool running = testsupport::WaitUntil(
        [&] {
            std::ifstream(out / "clip.group") >> group;
            return group > 0 && SleepCount(seconds) == c.sleeps &&
                   (!c.converts || testsupport::LiveProcessesInGroup(group, "ffmpeg") > 0);
        },
        30s);
    if (!running) {
        program->kill();
        program->waitForFinished(5000);
    }
    ASSERT_TRUE(running) << "the job did not start";

    program->kill();
    ASSERT_TRUE(program->waitForFinished(5000));
    const auto killed = std::chrono::steady_clock::now();
    const auto nothingRuns = [&] {
        return testsupport::LiveProcessesInGroup(group) == 0 && SleepCount(seconds) == 0;
    };
    const bool ended = testsupport::WaitUntil(nothingRuns, StopGrace + 1s);
    const auto took = std::chrono::steady_clock::now() - killed;
    const std::string left = std::to_string(testsupport::LiveProcessesInGroup(group)) +
                             " processes of the script's group and " +
                             std::to_string(SleepCount(seconds)) + " sleeps";
    // Whatever is left is killed here, so that it does not outlive the test.
    if (!ended) {
        ::kill(-group, SIGKILL);
        for (const pid_t pid : testsupport::SleepsRunning(seconds))
            ::kill(pid, SIGKILL);
        testsupport::WaitUntil(nothingRuns, 1s);
    }
    EXPECT_TRUE(ended) << left << " ran on after the program's death";
    EXPECT_FALSE(fs::exists(out / "clip.after")) << "the script went on after the program's death";
    std::vector<std::string> scripts;
    testsupport::WaitUntil(
        [&] {
            scripts.clear();
            for (const auto& entry : fs::directory_iterator(bundle.Temp()))
                if (entry.path().filename().string().rfind("KXScript", 0) == 0)
                    scripts.push_back(entry.path().filename().string());
            return scripts.empty();
        },
        std::chrono::duration_cast<std::chrono::milliseconds>(
            std::max<std::chrono::steady_clock::duration>(StopGrace + 1s - took, 1s)));
    EXPECT_TRUE(scripts.empty()) << "the job's script file " << scripts.front() << " was left";
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, ProgramKilledTest,
    ::testing::Values(
        TKilledCase{"ASleepingScript",
                    "echo $$ > \"{OP}/{IN}.group\"; sleep $S; echo late > \"{OP}/{IN}.after\"", 1,
                    false},
        // One that has left the session too, and ignores SIGINT as a command started with & does.
        TKilledCase{"AnEscapedSleep",
                    "setsid sleep $S >/dev/null 2>&1 & echo $$ > \"{OP}/{IN}.group\"; sleep $S; "
                    "echo late > \"{OP}/{IN}.after\"",
                    2, false},
        TKilledCase{"AConversion",
                    "echo $$ > \"{OP}/{IN}.group\"; sleep $S & \"{TP}/ffmpeg/bin/ffmpeg\" "
                    "-hide_banner -nostdin -re -i \"{I}\" -c:v mpeg4 -c:a aac -y "
                    "\"{OP}/{IN}.long.mkv\"; echo late > \"{OP}/{IN}.after\"",
                    1, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
