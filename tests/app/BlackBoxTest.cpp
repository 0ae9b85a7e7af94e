// Runs the built program from a private copy of its bundle, as a user runs it.
#include "BundleCopy.h"
#include "RecordedCalls.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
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
