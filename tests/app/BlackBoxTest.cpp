// Runs the built program from a private copy of its bundle, as a user runs it.
#include "BundleCopy.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using testsupport::BundleCopy;

namespace {

const std::string FailingProfiles = R"(<?xml version="1.0" encoding="UTF-8"?>
<OstrelTranscoderConfig Version="1">
  <Profile>
    <Title Lang="EN">Broken</Title>
    <Script><![CDATA[echo "no such codec" >&2; exit 3]]></Script>
    <ResultFileName>{OP}/{IN}.broken</ResultFileName>
  </Profile>
  <Profile>
    <Title Lang="EN">Copy</Title>
    <Script><![CDATA[cp "{I}" "{OP}/{IN}.copy"]]></Script>
    <ResultFileName>{OP}/{IN}.copy</ResultFileName>
  </Profile>
</OstrelTranscoderConfig>
)";

TEST(Program, ConvertsTwoClipsWithTwoTickedProfilesAndQuits) {
    BundleCopy bundle;
    const fs::path out = bundle.Work() / "out";
    fs::create_directories(out);
    const fs::path a = testsupport::MakeClip(bundle.Work() / "first clip.mp4");
    const fs::path b = testsupport::MakeClip(bundle.Work() / "second.mp4");
    const auto run =
        bundle.Run({"-l", "en", "-p",
                    R"J({"Selected":["MKV (remux, streams copied)","MP3 (VBR, high quality)"]})J",
                    "-o", out.string(), "-r", "-x", a.string(), b.string()});
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const char* name : {"first clip.mkv", "first clip.mp3", "second.mkv", "second.mp3"}) {
        EXPECT_GT(fs::file_size(out / name), 0u) << name;
    }
    // The quit after the batch was asked for on the command line: nothing is saved.
    EXPECT_FALSE(fs::exists(bundle.SettingsFile()));
}

TEST(Program, HiddenModeGoesOnAfterAFailedJobWithoutAQuestion) {
    BundleCopy bundle;
    bundle.RemoveShippedProfiles();
    bundle.AddProfileFile("test.xml", FailingProfiles);
    const fs::path out = bundle.Work() / "out";
    fs::create_directories(out);
    const fs::path clip = testsupport::MakeClip(bundle.Work() / "clip.mp4");
    // Without -s the failed job would ask, and the run would not end by itself.
    const auto run = bundle.Run({"-l", "en", "-p", R"({"Selected":["Broken","Copy"]})", "-o",
                                 out.string(), "-s", "-r", "-x", clip.string()},
                                60000);
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(fs::exists(out / "clip.broken"));
    EXPECT_TRUE(fs::exists(out / "clip.copy"));
}

TEST(Program, ResultsGoBesideTheSourceWithoutTheOutputFolder) {
    BundleCopy bundle;
    bundle.RemoveShippedProfiles();
    bundle.AddProfileFile("test.xml", FailingProfiles);
    const fs::path clip = testsupport::MakeClip(bundle.Work() / "clip.mp4");
    const auto run = bundle.Run(
        {"-l", "en", "-p", R"({"Selected":["Copy"]})", "-uo", "0", "-r", "-x", clip.string()});
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_TRUE(fs::exists(bundle.Work() / "clip.copy"));
}

// The program is started from the work folder, and names the clip and the output folder
// relative to it, as a user in a terminal does.
TEST(Program, RelativePathsOnTheCommandLineMeanTheFolderItWasStartedFrom) {
    BundleCopy bundle;
    bundle.RemoveShippedProfiles();
    bundle.AddProfileFile("test.xml", FailingProfiles);
    fs::create_directories(bundle.Work() / "out");
    fs::create_directories(bundle.Work() / "clips");
    testsupport::MakeClip(bundle.Work() / "clips" / "clip.mp4");
    const auto run = bundle.Run(
        {"-p", R"({"Selected":["Copy"]})", "-o", "out", "-s", "-r", "-x", "./clips/clip.mp4"});
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_TRUE(fs::exists(bundle.Work() / "out" / "clip.copy")) << run.output;
}

TEST(Program, TheHelpCommandEndsTheProgramBeforeAnImmediateStartRuns) {
    BundleCopy bundle;
    bundle.RemoveShippedProfiles();
    bundle.AddProfileFile("test.xml", FailingProfiles);
    const fs::path clip = testsupport::MakeClip(bundle.Work() / "clip.mp4");
    const auto run = bundle.Run(
        {"-p", R"({"Selected":["Copy"]})", "-uo", "0", "-h", "-r", clip.string()}, 30000);
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(fs::exists(bundle.Work() / "clip.copy"));
    EXPECT_FALSE(fs::exists(bundle.SettingsFile()));
}

} // namespace
