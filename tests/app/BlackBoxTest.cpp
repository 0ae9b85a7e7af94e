// Runs the built program from a private copy of its bundle, as a user runs it.
#include "BundleCopy.h"
#include "ProcessWatch.h"
#include "RecordedCalls.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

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
    EXPECT_EQ(run.exitCode, 1); // a job of the batch failed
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

struct TSourcesCase {
    const char* name;
    std::string base;
    // The two sources as listed: their folders below the work folder and their extensions.
    std::vector<std::pair<std::string, std::string>> listed;
    // What the names of both folders begin with.
    std::string folders;
};

void PrintTo(const TSourcesCase& c, std::ostream* out) {
    *out << c.name;
}

class SourcesOfTheBatchTest : public ::testing::TestWithParam<TSourcesCase> {};

// clip.mp4 and clip.mkv both in the list: the remux of the first would replace the second.
TEST_P(SourcesOfTheBatchTest, NoJobOverwritesAnotherSourceOfItsBatch) {
    const TSourcesCase& c = GetParam();
    BundleCopy bundle;
    const fs::path media = bundle.Work() / (c.folders + "media");
    fs::create_directories(media);
    fs::create_directory_symlink(media, bundle.Work() / (c.folders + "linked"));
    const fs::path mp4 = testsupport::MakeClip(media / (c.base + ".mp4"));
    const fs::path mkv = testsupport::MakeClip(media / (c.base + ".mkv"), 2.0);
    const std::string mp4Before = testsupport::readFile(mp4);
    const std::string mkvBefore = testsupport::readFile(mkv);
    std::vector<std::string> args = {
        "-l", "en", "-p", R"J({"Selected":["MKV (remux, streams copied)"]})J", "-uo", "0",
        "-r", "-x", "-s"};
    for (const auto& [folder, extension] : c.listed) {
        args.push_back((bundle.Work() / (c.folders + folder) / (c.base + extension)).string());
    }
    const auto run = bundle.Run(args, 60000);
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(testsupport::readFile(mp4) == mp4Before);
    EXPECT_TRUE(testsupport::readFile(mkv) == mkvBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, SourcesOfTheBatchTest,
    ::testing::Values(TSourcesCase{"Mp4First", "clip", {{"media", ".mp4"}, {"media", ".mkv"}}, ""},
                      TSourcesCase{"MkvFirst", "clip", {{"media", ".mkv"}, {"media", ".mp4"}}, ""}),
    [](const ::testing::TestParamInfo<TSourcesCase>& info) {
        return std::string(info.param.name);
    });

struct TNothingCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    // The program's lines on stderr that begin with its name.
    std::vector<std::string> told;
};

void PrintTo(const TNothingCase& c, std::ostream* out) {
    *out << c.name;
}

class NothingToConvertTest : public ::testing::TestWithParam<TNothingCase> {};

std::vector<std::string> ToldLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Korvex: ", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// A -r -x run that converts nothing tells a calling script so, and why.
TEST_P(NothingToConvertTest, ARunThatConvertsNothingFailsAndSaysWhy) {
    const TNothingCase& c = GetParam();
    BundleCopy bundle;
    fs::create_directories(bundle.Work() / "out");
    testsupport::MakeClip(bundle.Work() / "plain.mp4");
    std::vector<std::string> args = c.args;
    for (const char* arg : {"-o", "out", "-r", "-x"}) {
        args.push_back(arg);
    }
    const auto run = bundle.Run(args, 60000);
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_EQ(ToldLines(run.output), c.told) << run.output;
}

const std::string Mp3 = R"J({"Selected":["MP3 (VBR, high quality)"]
})J";

INSTANTIATE_TEST_SUITE_P(
    Runs, NothingToConvertTest,
    ::testing::Values(
        TNothingCase{
            "MisspeltTitle",
            {"-l", "en", "-p", R"J({"Selected":["MP3 (VBR, high qualty)"]})J", "plain.mp4"},
            1,
            {"Korvex: -r starts no job: no profile is ticked; -p titles that match no "
             "profile in the interface language EN: [\"MP3 (VBR, high qualty)\"]"}},
        TNothingCase{"NoSource",
                     {"-l", "en", "-p", Mp3},
                     1,
                     {"Korvex: -r starts no job: no source file is listed"}},
        TNothingCase{"EnglishTitleUnderTheRussianInterface",
                     {"-l", "ru", "-p", Mp3, "plain.mp4"},
                     1,
                     {"Korvex: -r starts no job: no profile is ticked; -p titles that match no "
                      "profile in the interface language RU: [\"MP3 (VBR, high quality)\"]"}},
        TNothingCase{"OneTitleMatchesNothingAndTheBatchRuns",
                     {"-l", "en", "-p", R"J({"Selected":["MP3 (VBR, high quality)","No such"]})J",
                      "plain.mp4"},
                     0,
                     {"Korvex: -p titles that match no profile in the interface language EN: "
                      "[\"No such\"]"}},
        TNothingCase{"ABatchThatConverts", {"-l", "en", "-p", Mp3, "plain.mp4"}, 0, {}}),
    [](const ::testing::TestParamInfo<TNothingCase>& info) {
        return std::string(info.param.name);
    });

struct TExitCase {
    const char* name;
    std::vector<std::string> profiles;
    std::map<std::string, std::string> env;
    int exitCode;
};

void PrintTo(const TExitCase& c, std::ostream* out) {
    *out << c.name;
}

class ExitCodeTest : public ::testing::TestWithParam<TExitCase> {};

// A batch that the command line starts and ends tells a calling script how it went.
TEST_P(ExitCodeTest, TellsWhetherEveryJobOfTheBatchSucceeded) {
    const TExitCase& c = GetParam();
    BundleCopy bundle;
    bundle.RemoveShippedProfiles();
    bundle.AddProfileFile("test.xml", FailingProfiles);
    const fs::path out = bundle.Work() / "out";
    fs::create_directories(out);
    const fs::path clip = testsupport::MakeClip(bundle.Work() / "clip.mp4");
    std::string selected = R"({"Selected":[)";
    for (size_t i = 0; i < c.profiles.size(); ++i) {
        selected += (i ? ",\"" : "\"") + c.profiles[i] + "\"";
    }
    selected += "]}";
    const auto run = bundle.Run(
        {"-l", "en", "-p", selected, "-o", out.string(), "-s", "-r", "-x", clip.string()}, 60000,
        c.env);
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Batches, ExitCodeTest,
    ::testing::Values(TExitCase{"EveryJobSucceeds", {"Copy"}, {}, 0},
                      TExitCase{"AJobFails", {"Copy", "Broken"}, {}, 1},
                      // No script file can be written, so no job can run.
                      TExitCase{"NoJobCanRun", {"Copy"}, {{"TMPDIR", "/nonexistent/tmp"}}, 1}),
    [](const ::testing::TestParamInfo<TExitCase>& info) { return std::string(info.param.name); });

// A job that runs ffmpeg at the clip's own speed, so that it is still running when the program
// gets its signal; the script leaves its process group's id beside its result.
const std::string SlowProfiles = R"(<?xml version="1.0" encoding="UTF-8"?>
<OstrelTranscoderConfig Version="1">
  <Profile>
    <Title Lang="EN">Slow</Title>
    <Script><![CDATA[echo $$ > "{OP}/{IN}.group"
"{TP}/ffmpeg/bin/ffmpeg" -hide_banner -nostdin -re -i "{I}" -c:v mpeg4 -c:a aac -y "{OP}/{IN}.slow.mkv"
echo "not reached" > "{OP}/{IN}.after"]]></Script>
    <ResultFileName>{OP}/{IN}.slow.mkv</ResultFileName>
  </Profile>
</OstrelTranscoderConfig>
)";

// Two profiles that mail their results and one that shows them in their folder.
const std::string PostActionProfiles = R"(<?xml version="1.0" encoding="UTF-8"?>
<OstrelTranscoderConfig Version="1">
  <Profile>
    <Title Lang="EN">Mail one</Title>
    <Script><![CDATA[cp "{I}" "{OP}/{IN}.one"]]></Script>
    <ResultFileName>{OP}/{IN}.one</ResultFileName>
    <PostAction>EMAIL</PostAction>
  </Profile>
  <Profile>
    <Title Lang="EN">Mail two</Title>
    <Script><![CDATA[cp "{I}" "{OP}/{IN}.two"]]></Script>
    <ResultFileName>{OP}/{IN}.two</ResultFileName>
    <PostAction>EMAIL</PostAction>
  </Profile>
  <Profile>
    <Title Lang="EN">Show</Title>
    <Script><![CDATA[cp "{I}" "{OP}/{IN}.show"]]></Script>
    <ResultFileName>{OP}/{IN}.show</ResultFileName>
    <PostAction>FOLDER</PostAction>
  </Profile>
</OstrelTranscoderConfig>
)";

struct TSignalCase {
    const char* name;
    int signal;
    bool exitAfter;
    int exitCode;
    // The source is deleted while its job runs.
    bool deleteSource = false;
};

void PrintTo(const TSignalCase& c, std::ostream* out) {
    *out << c.name;
}

class SignalTest : public ::testing::TestWithParam<TSignalCase> {};

bool GroupGone(pid_t group) {
    for (int i = 0; i < 250; ++i) {
        if (::kill(-group, 0) != 0 && errno == ESRCH) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Logout, kill, Ctrl+C or a closed terminal while ffmpeg converts: the tool is stopped as the
// cancel stops it, its script file goes, nothing is saved and no process of the job is left.
TEST_P(SignalTest, StopsTheRunningJobAndEndsWithoutSaving) {
    const TSignalCase& c = GetParam();
    BundleCopy bundle;
    bundle.RemoveShippedProfiles();
    bundle.AddProfileFile("test.xml", SlowProfiles);
    const fs::path out = bundle.Work() / "out";
    fs::create_directories(out);
    const fs::path clip = testsupport::MakeClip(bundle.Work() / "clip.mp4", 30);
    std::vector<std::string> args = {"-l", "en",         "-p", R"({"Selected":["Slow"]})",
                                     "-o", out.string(), "-r", clip.string()};
    if (c.exitAfter) {
        args.push_back("-x");
    }
    const auto program = bundle.Start(args);
    ASSERT_TRUE(program->waitForStarted(10000));
    // The job converts once ffmpeg has written the start of its result; a fixed pause after the
    // file appears is not enough on a busy machine, where the first bytes can come seconds later.
    pid_t group = 0;
    const auto written = [&out] {
        std::error_code ec;
        const auto size = fs::file_size(out / "clip.slow.mkv", ec);
        return !ec && size > 0;
    };
    for (int i = 0; i < 1500 && (group == 0 || !written()); ++i) {
        std::ifstream(out / "clip.group") >> group;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GT(group, 0);
    ASSERT_TRUE(written());
    if (c.deleteSource) {
        fs::remove(clip);
    }

    ASSERT_EQ(::kill(static_cast<pid_t>(program->processId()), c.signal), 0);
    ASSERT_TRUE(program->waitForFinished(20000)) << "the program did not end";
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), c.exitCode);
    EXPECT_TRUE(GroupGone(group)) << "a process of the job survived the program";
    EXPECT_FALSE(fs::exists(out / "clip.after")) << "the script went on after the stop";
    EXPECT_GT(fs::file_size(out / "clip.slow.mkv"), 0u);
    for (const auto& entry : fs::directory_iterator(bundle.Temp())) {
        EXPECT_EQ(entry.path().filename().string().rfind("KXScript", 0), std::string::npos)
            << entry.path();
    }
    EXPECT_FALSE(fs::exists(bundle.SettingsFile()));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalTest,
    ::testing::Values(TSignalCase{"TermEndsACommandLineBatchAsCancelled", SIGTERM, true, 1},
                      TSignalCase{"Interrupt", SIGINT, false, 0},
                      TSignalCase{"HangUp", SIGHUP, false, 0},
                      TSignalCase{"TermAfterTheSourceWasDeleted", SIGTERM, true, 1, true}),
    [](const ::testing::TestParamInfo<TSignalCase>& info) { return std::string(info.param.name); });

// Scripts whose tool prints nothing: one that has sent its own output elsewhere, as a script that
// keeps its own log does, and one that ignores the stop. Each leaves its group's id beside its
// result first.
const std::string SilentProfiles = R"(<?xml version="1.0" encoding="UTF-8"?>
<OstrelTranscoderConfig Version="1">
  <Profile>
    <Title Lang="EN">Quiet</Title>
    <Script><![CDATA[exec >/dev/null 2>&1; echo $$ > "{OP}/{IN}.group"; sleep 10]]></Script>
    <ResultFileName>{OP}/{IN}.quiet</ResultFileName>
  </Profile>
  <Profile>
    <Title Lang="EN">Stubborn</Title>
    <Script><![CDATA[trap '' INT TERM; echo $$ > "{OP}/{IN}.group"; sleep 21; echo late > "{OP}/{IN}.late"]]></Script>
    <ResultFileName>{OP}/{IN}.stubborn</ResultFileName>
  </Profile>
  <Profile>
    <Title Lang="EN">Escaping</Title>
    <Script><![CDATA[setsid sleep 77 >/dev/null 2>&1 & echo $! > "{OP}/{IN}.escaped"; exec >/dev/null 2>&1; echo $$ > "{OP}/{IN}.group"; sleep 10]]></Script>
    <ResultFileName>{OP}/{IN}.escaping</ResultFileName>
  </Profile>
</OstrelTranscoderConfig>
)";

struct TSilentToolCase {
    const char* name;
    const char* profile;
    int signal;
    bool exitAfter;
    int exitCode;
    // How long the program may take to end after the first signal.
    std::chrono::milliseconds endsWithin;
    // How many times the signal is sent, a moment apart.
    int signalCount = 1;
};

void PrintTo(const TSilentToolCase& c, std::ostream* out) {
    *out << c.name;
}

class SilentToolTest : public ::testing::TestWithParam<TSilentToolCase> {};

// A signal while the tool prints nothing: the tool gets the stop at once, and the program ends
// at most one grace later with nothing of the job left behind.
TEST_P(SilentToolTest, TheProgramEndsSoonAfterTheSignalAndNoToolOutlivesIt) {
    const TSilentToolCase& c = GetParam();
    // A process that leaves the job's session is followed through the children that the system
    // lists for each process.
    if (std::string(c.profile) == "Escaping" &&
        !fs::exists("/proc/self/task/" + std::to_string(::getpid()) + "/children"))
        GTEST_SKIP() << "this system does not list the children of a process";
    BundleCopy bundle;
    bundle.RemoveShippedProfiles();
    bundle.AddProfileFile("test.xml", SilentProfiles);
    const fs::path out = bundle.Work() / "out";
    fs::create_directories(out);
    const fs::path clip = bundle.Work() / "clip.mp4";
    std::ofstream(clip) << "x";
    std::vector<std::string> args = {
        "-l", "en",         "-p", std::string(R"({"Selected":[")") + c.profile + R"("]})",
        "-o", out.string(), "-r", clip.string()};
    if (c.exitAfter) {
        args.push_back("-x");
    }
    const auto program = bundle.Start(args);
    ASSERT_TRUE(program->waitForStarted(10000));
    pid_t group = 0;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            std::ifstream(out / "clip.group") >> group;
            return group > 0 && testsupport::LiveProcessesInGroup(group, "sleep") > 0;
        },
        std::chrono::seconds(30)))
        << "the tool did not start";

    const auto signalled = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(static_cast<pid_t>(program->processId()), c.signal), 0);
    for (int more = 1; more < c.signalCount; ++more) {
        program->waitForFinished(300);
        ::kill(static_cast<pid_t>(program->processId()), c.signal);
    }
    ASSERT_TRUE(program->waitForFinished(20000)) << "the program did not end";
    const auto ended = std::chrono::steady_clock::now();
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), c.exitCode);
    EXPECT_LT(ended - signalled, c.endsWithin);
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] { return testsupport::LiveProcessesInGroup(group) == 0; }, std::chrono::seconds(1)))
        << "a process of the job outlived the program";
    EXPECT_FALSE(fs::exists(out / "clip.late")) << "the script went on after the program's end";
    // A process that left the job's session ends with the job all the same.
    pid_t escaped = 0;
    if (std::ifstream(out / "clip.escaped") >> escaped) {
        EXPECT_TRUE(testsupport::WaitUntil(
            [&] {
                const std::string stat =
                    testsupport::ProcFileText("/proc/" + std::to_string(escaped) + "/stat");
                return stat.empty() || stat.find(") Z") != std::string::npos;
            },
            std::chrono::seconds(1)))
            << "the process that left the job's session outlived the program";
    }
}

// The stopped tool has five seconds to end before it is killed: a program that ends within them
// did not wait for the kill.
constexpr std::chrono::milliseconds WithinTheGrace{5000};
constexpr std::chrono::milliseconds AGraceAndAMargin{5000 + 4000};

INSTANTIATE_TEST_SUITE_P(
    Signals, SilentToolTest,
    ::testing::Values(
        TSilentToolCase{"QuietToolAndTerm", "Quiet", SIGTERM, true, 1, WithinTheGrace},
        TSilentToolCase{"StubbornToolAndTerm", "Stubborn", SIGTERM, true, 1, AGraceAndAMargin},
        TSilentToolCase{"StubbornToolAndHangUp", "Stubborn", SIGHUP, false, 0, AGraceAndAMargin},
        // The second signal kills what the first stopped.
        TSilentToolCase{"StubbornToolAndTwoTerms", "Stubborn", SIGTERM, true, 1, WithinTheGrace, 2},
        TSilentToolCase{"EscapingToolAndTerm", "Escaping", SIGTERM, true, 1, AGraceAndAMargin}),
    [](const ::testing::TestParamInfo<TSilentToolCase>& info) {
        return std::string(info.param.name);
    });

// Started as nohup starts it, with SIGHUP ignored: a hang-up during the batch changes nothing.
TEST(Program, AHangUpIgnoredAtTheStartLeavesTheBatchAlone) {
    BundleCopy bundle;
    bundle.RemoveShippedProfiles();
    bundle.AddProfileFile("test.xml", SlowProfiles);
    const fs::path out = bundle.Work() / "out";
    fs::create_directories(out);
    const fs::path clip = testsupport::MakeClip(bundle.Work() / "clip.mp4", 2);
    // The ignored disposition is inherited by the program, as from nohup.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(::sigaction(SIGHUP, &ignore, &previous), 0);
    const auto program = bundle.Start({"-l", "en", "-p", R"({"Selected":["Slow"]})", "-o",
                                       out.string(), "-r", "-x", clip.string()});
    const bool started = program->waitForStarted(10000);
    ::sigaction(SIGHUP, &previous, nullptr);
    ASSERT_TRUE(started);
    for (int i = 0; i < 1500 && !fs::exists(out / "clip.group"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(fs::exists(out / "clip.group"));
    ASSERT_EQ(::kill(static_cast<pid_t>(program->processId()), SIGHUP), 0);
    ASSERT_TRUE(program->waitForFinished(60000)) << "the batch did not end";
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0);
    EXPECT_TRUE(fs::exists(out / "clip.after")) << "the script was stopped";
    EXPECT_GT(fs::file_size(out / "clip.slow.mkv"), 0u);
}

// A private session bus with the fake file manager on it, for one test.
class FakeDesktop {
public:
    explicit FakeDesktop(const fs::path& showRecord) {
        bus_.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address")});
        if (!bus_.waitForReadyRead(10000))
            return;
        address_ = bus_.readLine().trimmed().toStdString();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QString::fromStdString(address_));
        fileManager_.setProcessEnvironment(environment);
        fileManager_.start(QStringLiteral(FAKE_FILE_MANAGER),
                           {QString::fromStdString(showRecord.string())});
        ready_ = fileManager_.waitForReadyRead(10000);
    }
    ~FakeDesktop() {
        for (QProcess* process : {&fileManager_, &bus_}) {
            process->kill();
            process->waitForFinished();
        }
    }
    bool Ready() const { return ready_; }
    const std::string& Address() const { return address_; }

private:
    QProcess bus_;
    QProcess fileManager_;
    std::string address_;
    bool ready_ = false;
};

} // namespace

TEST(Program, ABatchMailsEachMailProfileOnceAndShowsTheFolderResultsInOneCall) {
    BundleCopy bundle;
    bundle.RemoveShippedProfiles();
    bundle.AddProfileFile("post.xml", PostActionProfiles);
    const fs::path out = bundle.Work() / "out dir";
    const fs::path bin = bundle.Work() / "bin";
    fs::create_directories(out);
    fs::create_directories(bin);
    fs::create_symlink(KORVEX_ARG_RECORDER, bin / "xdg-email");
    const fs::path mailRecord = bundle.Work() / "mail.calls";
    const fs::path showRecord = bundle.Work() / "show.calls";
    FakeDesktop desktop(showRecord);
    ASSERT_TRUE(desktop.Ready());
    const fs::path a = testsupport::MakeClip(bundle.Work() / "first clip.mp4");
    const fs::path b = testsupport::MakeClip(bundle.Work() / "second.mp4");

    const auto run = bundle.Run({"-l", "en", "-p", R"({"Selected":["Mail one","Mail two","Show"]})",
                                 "-o", out.string(), "-r", "-x", a.string(), b.string()},
                                120000,
                                {{"DBUS_SESSION_BUS_ADDRESS", desktop.Address()},
                                 {"PATH", bin.string() + ":" + std::getenv("PATH")},
                                 {"KORVEX_RECORD_FILE", mailRecord.string()}});
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;

    const auto shown = testsupport::ReadRecordedCalls(showRecord);
    ASSERT_EQ(shown.size(), 1u);
    std::vector<std::string> shownPaths;
    for (const std::string& uri : shown[0].argv)
        shownPaths.push_back(QUrl(QString::fromStdString(uri)).toLocalFile().toStdString());
    EXPECT_EQ(shownPaths, (std::vector<std::string>{(out / "first clip.show").string(),
                                                    (out / "second.show").string()}));

    const auto mailed = testsupport::WaitForRecordedCalls(mailRecord, 3, 3000);
    ASSERT_EQ(mailed.size(), 2u);
    std::vector<std::vector<std::string>> calls;
    for (const auto& call : mailed)
        calls.push_back(call.argv);
    std::sort(calls.begin(), calls.end());
    for (const char* extension : {".one", ".two"}) {
        const std::vector<std::string> expected = {
            (bin / "xdg-email").string(), "--attach", (out / "first clip").string() + extension,
            "--attach", (out / "second").string() + extension};
        EXPECT_NE(std::find(calls.begin(), calls.end(), expected), calls.end()) << extension;
    }
}

TEST(Program, WithoutABusAndWithoutAMailProgramTheBatchEndsAsUsual) {
    BundleCopy bundle;
    bundle.RemoveShippedProfiles();
    bundle.AddProfileFile("post.xml", PostActionProfiles);
    const fs::path out = bundle.Work() / "out";
    const fs::path onlyCp = bundle.Work() / "only-cp";
    fs::create_directories(out);
    fs::create_directories(onlyCp);
    fs::create_symlink("/bin/cp", onlyCp / "cp");
    const fs::path clip = testsupport::MakeClip(bundle.Work() / "clip.mp4");
    // The scripts find their cp; the program finds no xdg-email and no session bus.
    const auto run = bundle.Run({"-l", "en", "-p", R"({"Selected":["Mail one","Show"]})", "-o",
                                 out.string(), "-r", "-x", clip.string()},
                                60000, {{"PATH", onlyCp.string()}});
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(fs::exists(out / "clip.show"));
}
