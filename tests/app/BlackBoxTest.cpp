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

TEST(Program, HiddenModeNeverLetsAJobOverwriteItsSource) {
    BundleCopy bundle;
    bundle.RemoveShippedProfiles();
    bundle.AddProfileFile("remux.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<OstrelTranscoderConfig Version="1">
  <Profile>
    <Title Lang="EN">Remux</Title>
    <Script><![CDATA["{TP}/ffmpeg/bin/ffmpeg" -hide_banner -nostdin -y -i "{I}" -t 0.2 -c copy "{OP}/{IN}.{IE}"]]></Script>
    <ResultFileName>{OP}/{IN}.{IE}</ResultFileName>
  </Profile>
</OstrelTranscoderConfig>
)");
    const fs::path clip = testsupport::MakeClip(bundle.Work() / "clip.mp4", 3.0);
    const std::string before = testsupport::readFile(clip);
    fs::create_directory_symlink(bundle.Work(), bundle.Work() / "again");
    // The output folder reaches the source's folder by other spellings than its own.
    for (const fs::path& folder : {bundle.Work() / ".", bundle.Work() / "again"}) {
        const auto run = bundle.Run({"-l", "en", "-p", R"({"Selected":["Remux"]})", "-o",
                                     folder.string(), "-s", "-r", "-x", clip.string()},
                                    60000);
        ASSERT_TRUE(run.finished) << run.output;
        EXPECT_TRUE(testsupport::readFile(clip) == before) << folder;
    }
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
