// Real ffmpeg runs the shipped profiles on clips that the test generates. The build links
// ffmpeg/bin beside this test's executable, so "{TP}/ffmpeg/bin/ffmpeg" resolves as it does
// beside the program.
#include "ProcessWatch.h"
#include "TempDir.h"
#include "appstrings/Appstrings.h"
#include "engine/ProfileFolder.h"
#include "engine/Transcoder.h"
#include "platform/Paths.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string bundleDir() {
    // A set, non-empty KORVEX_BUNDLE_DIR takes the profiles from another bundle; otherwise the
    // build's bundle is used.
    const char* env = std::getenv("KORVEX_BUNDLE_DIR");
    return env && *env ? env : KORVEX_BUNDLE_BUILD_DIR;
}

std::string tool(const std::string& name) {
    return ExecutableDir() + "/ffmpeg/bin/" + name;
}

// Runs a tool to its end and returns its output, or "" with a failure when it does not succeed.
std::string runTool(const std::vector<std::string>& argv) {
    // Uses EXPECT, not ASSERT, so the output is still returned after a failure and the caller goes
    // on.
    TProcessByFfmpeg runner;
    TProcessByFfmpegReceiver receiver;
    runner.CallBack = &receiver;
    EXPECT_EQ(runner.Run(argv, false), S_OK) << runner.ErrorText;
    EXPECT_EQ(runner.ExitCode, 0u) << receiver.Output;
    return receiver.Output;
}

void makeClip(const std::string& path, int seconds) {
    const std::string d = std::to_string(seconds);
    // A small x264 clip, 64x48 at 10 frames per second with a tone, so encoding stays fast even
    // for long durations.
    runTool({tool("ffmpeg"), "-hide_banner",
             "-nostdin",     "-y",
             "-f",           "lavfi",
             "-i",           "testsrc=duration=" + d + ":size=64x48:rate=10",
             "-f",           "lavfi",
             "-i",           "sine=frequency=440:duration=" + d,
             "-c:v",         "libx264",
             "-preset",      "ultrafast",
             "-c:a",         "aac",
             "-shortest",    path});
}

bool probes(const std::string& file) {
    // A file counts as readable media when ffprobe prints at least one codec_name= line for it.
    return runTool({tool("ffprobe"), "-hide_banner", "-show_streams", file}).find("codec_name=") !=
           std::string::npos;
}

// Processes other than zombies whose command line mentions text.
int processesMentioning(const std::string& text) {
    int found = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Skips entries of /proc that are not process ids.
        if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0])))
            continue;
        const std::string cmdline = testsupport::ProcFileText(entry.path() / "cmdline");
        // Adds one per process whose command line holds the text, however often it appears.
        found += cmdline.find(text) != std::string::npos;
    }
    return found;
}

int childrenOfThisProcess() {
    int found = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string line = testsupport::ProcFileText(entry.path() / "stat");
        // Parses after the last ')' because the command name inside the parentheses may itself
        // hold spaces or ')'; the next fields are the state and the parent pid.
        const size_t paren = line.rfind(')');
        long ppid = 0;
        char state = 0;
        // The state is read but not checked, so a zombie child still counts until it is reaped.
        if (paren != std::string::npos &&
            std::sscanf(line.c_str() + paren + 1, " %c %ld", &state, &ppid) == 2 &&
            ppid == ::getpid())
            ++found;
    }
    return found;
}

class Percents : public TTranscoderCallBack {
public:
    bool ReportProgress(int percent) override {
        if (values.empty())
            firstReport = std::chrono::steady_clock::now();
        values.push_back(percent);
        // Returning false asks the transcoder to stop, here at the very first report.
        return !stopAtFirst;
    }
    void ReportOutput(std::string text) override { log += text; }
    std::vector<int> values;
    std::string log;
    bool stopAtFirst = false;
    std::chrono::steady_clock::time_point firstReport;
};

class EndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Fills the table only when it is empty, since another suite in the same binary may have
        // filled it already.
        if (Appstrings.Count() == 0)
            FillAppStrings();
        clips = new testsupport::TempDir;
        // One 2-second clip is shared by all tests of the suite.
        makeClip(clips->str() + "/clip.mp4", 2);
    }
    static void TearDownTestSuite() {
        delete clips;
        clips = nullptr;
    }
    void SetUp() override {
        // Each test gets its own TMPDIR, so tempIsEmpty sees only the leftovers of that test's
        // job.
        setenv("TMPDIR", temp.str().c_str(), 1);
        LoadProfileFiles(transcoder, bundleDir() + "/Profiles");
        transcoder.CallBack = &percents;
    }
    void TearDown() override { unsetenv("TMPDIR"); }

    int profileIndex(const std::string& englishTitlePrefix) const {
        for (int i = 0; i < transcoder.Profiles->Count(); ++i)
            if (GetLocalizedTitle(transcoder.Profiles->Items(i)->Titles, "EN")
                    .rfind(englishTitlePrefix, 0) == 0)
                return i;
        ADD_FAILURE() << "no profile " << englishTitlePrefix;
        return -1;
    }
    bool tempIsEmpty() const { return fs::is_empty(temp.path()); }

    static testsupport::TempDir* clips;
    testsupport::TempDir temp;
    testsupport::TempDir out;
    TTranscoder transcoder;
    Percents percents;
    std::vector<std::string> results;
};

testsupport::TempDir* EndToEndTest::clips = nullptr;

TEST_F(EndToEndTest, Mp4ProfileConvertsAndReportsProgressToAboutAHundred) {
    const std::string clip = clips->str() + "/clip.mp4";
    ASSERT_EQ(transcoder.Transcode(clip, out.str(), profileIndex("MP4"), results), 0)
        << percents.log;
    // One result, named after the source, in the output folder with the profile's extension.
    ASSERT_EQ(results, std::vector<std::string>{out.str() + "/clip.mp4"});
    EXPECT_TRUE(probes(results[0]));
    ASSERT_FALSE(percents.values.empty()) << percents.log;
    // Percents never go down within a single pass, and the last one ends within 5 of 100.
    EXPECT_TRUE(std::is_sorted(percents.values.begin(), percents.values.end()));
    EXPECT_NEAR(percents.values.back(), 100, 5);
    EXPECT_TRUE(tempIsEmpty());
}

TEST_F(EndToEndTest, TwoPassProfileRestartsItsPercentsForTheSecondPass) {
    const std::string clip = clips->str() + "/clip.mp4";
    ASSERT_EQ(transcoder.Transcode(clip, out.str(), profileIndex("WebM"), results), 0)
        << percents.log;
    EXPECT_EQ(transcoder.Profiles->Items(profileIndex("WebM"))->PassCount, 2);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(probes(results[0]));
    const auto& v = percents.values;
    // Finds the first drop between neighbours, that is where the second pass starts. For 10, 60,
    // 99, 3, 100 it points at 99, which must be near 100 because the first pass completed.
    const auto drop = std::adjacent_find(v.begin(), v.end(), [](int a, int b) { return b < a; });
    ASSERT_NE(drop, v.end()) << testing::PrintToString(v);
    EXPECT_NEAR(*drop, 100, 5);
    EXPECT_NEAR(v.back(), 100, 5);
    EXPECT_TRUE(tempIsEmpty()); // the script and the pass log are gone
}

TEST_F(EndToEndTest, StopAtTheFirstReportEndsTheJobAndItsTools) {
    const std::string clip = clips->str() + "/long.mp4";
    // A 120-second clip keeps the job running long enough for the stop request to arrive mid-pass.
    makeClip(clip, 120);
    percents.stopAtFirst = true;
    // A job stopped on request still returns 0 here.
    EXPECT_EQ(transcoder.Transcode(clip, out.str(), profileIndex("WebM"), results), 0);
    // The job must return within 2 s of the first report.
    EXPECT_LT(std::chrono::steady_clock::now() - percents.firstReport, std::chrono::seconds(2));
    // Lines of the chunk that carried the stop request are still reported.
    EXPECT_FALSE(percents.values.empty());
    // No tool of the job keeps running, and the interpreter is reaped.
    for (int i = 0; i < 200 && (processesMentioning(clip) > 0 || childrenOfThisProcess() > 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(processesMentioning(clip), 0);
    EXPECT_EQ(childrenOfThisProcess(), 0);
    // The second pass, the script's later command, never ran.
    EXPECT_FALSE(fs::exists(results.at(0)));
    EXPECT_TRUE(tempIsEmpty()); // the script, and the pass log that the script's trap removes
}

TEST_F(EndToEndTest, HostileFileNamesConvertAndRunNothingElse) {
    const std::string name =
        "-lead $(touch pwned) `touch pwned` \"dq\" 'sq' back\\slash\nline {I}{IN}{IE}{OP}{TP}";
    // Both the folder and the name hold shell syntax and placeholders; the name also starts with
    // "-" and holds a newline.
    const fs::path source = clips->path() / ("in $(touch pwned) {IN}{OP}{TP}") / (name + ".mp4");
    fs::create_directories(source.parent_path());
    fs::copy_file(clips->path() / "clip.mp4", source, fs::copy_options::overwrite_existing);
    const fs::path outFolder = out.path() / "out `touch pwned` $HOME \"x\" {I}{IE}";
    fs::create_directories(outFolder);
    const fs::path saved = fs::current_path();
    // Restored right after the job, before any ASSERT can return early and leave the working
    // folder changed.
    fs::current_path(out.path()); // where a command substitution would leave its file

    EXPECT_EQ(transcoder.Transcode(source.string(), outFolder.string() + "/", profileIndex("MKV"),
                                   results),
              0)
        << percents.log;
    fs::current_path(saved);
    // The trailing "/" passed for the output folder must not appear in the result path.
    ASSERT_EQ(results, std::vector<std::string>{(outFolder / (name + ".mkv")).string()});
    EXPECT_TRUE(probes(results[0]));
    // Any file named pwned in the three roots would mean some part of a name was run by a shell.
    for (const fs::path& root : {clips->path(), out.path(), temp.path()})
        for (const auto& entry : fs::recursive_directory_iterator(root))
            EXPECT_NE(entry.path().filename(), "pwned") << entry.path();
}

} // namespace
