// The files that the built program reads on its own as it starts, when one of them is no
// readable regular file, and its command line with empty arguments: an unattended run never
// waits (a FIFO's writer, a box that no one closes), tells each bad file in one line on stderr,
// and ends as the same run ends after the error; a termination signal ends every start.
#include "BundleCopy.h"
#include "CopyProfile.h"
#include "OtherUser.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using testsupport::BundleCopy;
using testsupport::ToldLines;

namespace {

const std::string Selection = R"({"Selected":["Copy"]})";

class StartFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        bundle.RemoveShippedProfiles();
        bundle.AddProfileFile("copy.xml", testsupport::CopyProfile);
        fs::create_directories(out);
        std::ofstream(source) << "source";
    }

    // The unattended batch of the Copy profile, with extra arguments before the source.
    std::vector<std::string> batchArgs(const std::vector<std::string>& before) const {
        std::vector<std::string> args = {"-l", "en",         "-p", Selection,
                                         "-o", out.string(), "-r", "-x"};
        args.insert(args.end(), before.begin(), before.end());
        args.push_back(source.string());
        return args;
    }

    bool tookResult(const fs::path& folder) const {
        const bool made = fs::exists(folder / "a.copy");
        fs::remove(folder / "a.copy");
        return made;
    }

    BundleCopy bundle;
    fs::path out = bundle.Work() / "out";
    fs::path source = bundle.Work() / "a.txt";
};

enum class TFileKind { MainSettings, DataSettings, LanguageFile, ProfileFile };
enum class TBadForm { Folder, Fifo, Unreadable };

struct TBadFileCase {
    const char* name;
    TFileKind kind;
    TBadForm form;
};

void PrintTo(const TBadFileCase& c, std::ostream* out) {
    *out << c.name;
}

class BadStartFileTest : public StartFilesTest, public ::testing::WithParamInterface<TBadFileCase> {
protected:
    fs::path fileOf(TFileKind kind) const {
        switch (kind) {
        case TFileKind::MainSettings:
            return bundle.SettingsFile();
        case TFileKind::DataSettings:
            return bundle.Dir() / "Data" / "Korvex.ini";
        case TFileKind::LanguageFile:
            return bundle.Dir() / "Data" / "Korvex.EN.ini";
        case TFileKind::ProfileFile:
            return bundle.Dir() / "Profiles" / "bad.xml";
        }
        return {};
    }

    // The system's words for what the reading met.
    static std::string reasonOf(TBadForm form, const std::string& file) {
        switch (form) {
        case TBadForm::Folder:
            return "cannot read " + file + ": " + std::strerror(EISDIR);
        case TBadForm::Fifo:
            return "cannot read " + file + ": Not a regular file";
        case TBadForm::Unreadable:
            return "cannot open " + file + ": " + std::strerror(EACCES);
        }
        return {};
    }

    // The settings end the start, as after the start-up's box; the others are passed over.
    static std::vector<std::string> toldOf(TFileKind kind, TBadForm form, const std::string& file) {
        const std::string reason = reasonOf(form, file);
        switch (kind) {
        case TFileKind::MainSettings:
        case TFileKind::DataSettings:
            return {"Korvex: " + reason + "; the program ends"};
        case TFileKind::LanguageFile:
            return {"Korvex: " + file +
                    ": cannot be read: " + reason.substr(reason.rfind(": ") + 2)};
        case TFileKind::ProfileFile:
            // A folder is no profile file at all: the folder's listing leaves it out.
            if (form == TBadForm::Folder) {
                return {};
            }
            return {"Korvex: " + file + ": " + reason};
        }
        return {};
    }
};

// A folder stays an empty folder, a FIFO a FIFO, an unreadable file keeps its bytes; nothing is
// moved aside or written beside it.
void ExpectUntouched(const fs::path& file, TBadForm form) {
    struct stat st {};
    ASSERT_EQ(::lstat(file.c_str(), &st), 0) << file;
    switch (form) {
    case TBadForm::Folder:
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_TRUE(fs::is_empty(file));
        break;
    case TBadForm::Fifo:
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        break;
    case TBadForm::Unreadable:
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0u);
        EXPECT_EQ(testsupport::readFile(file), "[General]\n");
        break;
    }
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(file.filename().string() + "."), std::string::npos) << name;
    }
}

// Each run ends before the test's deadline: a start that waits for a FIFO's writer or for a box
// to be closed fails it in seconds.
TEST_P(BadStartFileTest, AnUnattendedRunToldOnceAndNeverWaits) {
    const TBadFileCase& c = GetParam();
    const fs::path file = fileOf(c.kind);
    fs::create_directories(file.parent_path());
    fs::remove(file); // the shipped language file
    std::optional<testsupport::OtherUser> other;
    switch (c.form) {
    case TBadForm::Folder:
        fs::create_directory(file);
        break;
    case TBadForm::Fifo:
        ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0) << std::strerror(errno);
        break;
    case TBadForm::Unreadable:
        other = testsupport::FindOtherUser();
        if (!other) {
            GTEST_SKIP() << "root sets up a file that the program's user cannot read";
        }
        std::ofstream(file) << "[General]\n";
        fs::permissions(file, fs::perms::none);
        break;
    }
    const std::vector<std::string> args = batchArgs({"-s"});
    const BundleCopy::Result run =
        other ? bundle.RunAsUser(other->uid, other->gid, args, 30000) : bundle.Run(args, 30000);
    if (other && !run.finished && run.exitCode == -1 &&
        run.output.find("setpriv") != std::string::npos) {
        GTEST_SKIP() << "no setpriv to run the program as another user: " << run.output;
    }
    ASSERT_TRUE(run.finished) << run.output;
    const bool ends = c.kind == TFileKind::MainSettings || c.kind == TFileKind::DataSettings;
    EXPECT_EQ(run.exitCode, ends ? 1 : 0) << run.output;
    EXPECT_EQ(tookResult(out), !ends) << run.output;
    EXPECT_EQ(ToldLines(run.output), toldOf(c.kind, c.form, file.string())) << run.output;
    ExpectUntouched(file, c.form);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadStartFileTest,
    ::testing::Values(
        TBadFileCase{"MainSettingsFolder", TFileKind::MainSettings, TBadForm::Folder},
        TBadFileCase{"MainSettingsFifo", TFileKind::MainSettings, TBadForm::Fifo},
        TBadFileCase{"MainSettingsUnreadable", TFileKind::MainSettings, TBadForm::Unreadable},
        TBadFileCase{"DataSettingsFolder", TFileKind::DataSettings, TBadForm::Folder},
        TBadFileCase{"DataSettingsFifo", TFileKind::DataSettings, TBadForm::Fifo},
        TBadFileCase{"DataSettingsUnreadable", TFileKind::DataSettings, TBadForm::Unreadable},
        TBadFileCase{"LanguageFileFolder", TFileKind::LanguageFile, TBadForm::Folder},
        TBadFileCase{"LanguageFileFifo", TFileKind::LanguageFile, TBadForm::Fifo},
        TBadFileCase{"LanguageFileUnreadable", TFileKind::LanguageFile, TBadForm::Unreadable},
        TBadFileCase{"ProfileFileFolder", TFileKind::ProfileFile, TBadForm::Folder},
        TBadFileCase{"ProfileFileFifo", TFileKind::ProfileFile, TBadForm::Fifo},
        TBadFileCase{"ProfileFileUnreadable", TFileKind::ProfileFile, TBadForm::Unreadable}),
    [](const ::testing::TestParamInfo<TBadFileCase>& info) {
        return std::string(info.param.name);
    });

// Waits until the program's output holds the text, or the deadline passes.
bool WaitForOutput(QProcess& program, std::string& output, const std::string& text) {
    for (int i = 0; i < 1500 && output.find(text) == std::string::npos; ++i) {
        program.waitForReadyRead(20);
        output += program.readAll().toStdString();
    }
    return output.find(text) != std::string::npos;
}

// Whether the program has its own handler for SIGTERM yet (SigCgt of /proc/<pid>/status).
bool CatchesTerm(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            return (mask >> (SIGTERM - 1) & 1) != 0;
        }
    }
    return false;
}

// Without -s the start-up error waits in its box, told on stderr first; a termination signal
// ends the program there.
TEST_F(StartFilesTest, ASignalEndsTheStartWhileItsErrorBoxWaits) {
    fs::create_directories(bundle.SettingsFile());
    const std::unique_ptr<QProcess> program = bundle.Start(batchArgs({}));
    ASSERT_TRUE(program->waitForStarted(10000));
    std::string output;
    const std::string told = "Korvex: " + ("cannot read " + bundle.SettingsFile().string() + ": ") +
                             std::strerror(EISDIR) + "; the program ends";
    ASSERT_TRUE(WaitForOutput(*program, output, told)) << output;
    // The box is up, as nothing else ends the program now.
    EXPECT_FALSE(program->waitForFinished(500)) << output;
    ASSERT_EQ(::kill(static_cast<pid_t>(program->processId()), SIGTERM), 0);
    ASSERT_TRUE(program->waitForFinished(15000)) << "the box outlived the signal";
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 1);
    EXPECT_TRUE(fs::is_directory(bundle.SettingsFile()));
}

// A signal while the start loads its many profiles ends the program before any batch and
// before any window: no job starts (a cancelled one would be told), nothing is converted and
// nothing is saved. The signal comes as soon as the program catches it, before the loading of
// the profiles is done.
TEST_F(StartFilesTest, ASignalDuringAStartWithManyProfilesEndsIt) {
    std::string profiles = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<OstrelTranscoderConfig Version=\"1\">\n";
    for (int i = 0; i < 20000; ++i) {
        profiles += "<Profile><Title Lang=\"EN\">P" + std::to_string(i) +
                    "</Title><Script><![CDATA[sleep 30]]></Script>"
                    "<ResultFileName>{OP}/{IN}.p</ResultFileName></Profile>\n";
    }
    profiles += "</OstrelTranscoderConfig>\n";
    bundle.RemoveShippedProfiles();
    bundle.AddProfileFile("many.xml", profiles);
    bundle.AddProfileFile("slow-copy.xml",
                          R"(<?xml version="1.0" encoding="UTF-8"?>
<OstrelTranscoderConfig Version="1">
  <Profile>
    <Title Lang="EN">Copy</Title>
    <Script><![CDATA[sleep 30; cp "{I}" "{OP}/{IN}.copy"]]></Script>
    <ResultFileName>{OP}/{IN}.copy</ResultFileName>
  </Profile>
</OstrelTranscoderConfig>
)");
    const std::unique_ptr<QProcess> program = bundle.Start(batchArgs({"-s"}));
    ASSERT_TRUE(program->waitForStarted(10000));
    const qint64 pid = program->processId();
    for (int i = 0; i < 5000 && !CatchesTerm(pid); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(CatchesTerm(pid)) << program->readAll().toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
    // The step of the start that the signal meets still ends (the profiles it loads), and that
    // may take long on a busy machine.
    ASSERT_TRUE(program->waitForFinished(90000)) << "the start went on past the signal";
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    // The batch that the command line asked for never ran to its end.
    EXPECT_EQ(program->exitCode(), 1);
    EXPECT_EQ(ToldLines(program->readAll().toStdString()), std::vector<std::string>{});
    EXPECT_FALSE(tookResult(out));
    EXPECT_FALSE(fs::exists(bundle.SettingsFile()));
}

struct TEmptyArgumentCase {
    const char* name;
    std::vector<std::string> args; // "SOURCE" and "OUT" stand for the fixture's paths
    int exitCode;
    std::string resultFolder; // below the home, "OUT" for the fixture's, empty for none
    std::vector<std::string> told;
};

void PrintTo(const TEmptyArgumentCase& c, std::ostream* out) {
    *out << c.name;
}

class EmptyArgumentTest : public StartFilesTest,
                          public ::testing::WithParamInterface<TEmptyArgumentCase> {};

// An empty argument is the empty value of the option before it, never a reason to take the
// next option as that value: "-o ''" is no output folder (the videos folder is then taken), and
// the "-uo 1" after it stays an option.
TEST_P(EmptyArgumentTest, IsTheEmptyValueOfTheOptionBeforeIt) {
    const TEmptyArgumentCase& c = GetParam();
    std::vector<std::string> args = {"-l", "en", "-s", "-r", "-x"};
    for (const std::string& arg : c.args) {
        args.push_back(arg == "SOURCE" ? source.string() : arg == "OUT" ? out.string() : arg);
    }
    const BundleCopy::Result run = bundle.Run(args, 30000);
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_EQ(ToldLines(run.output), c.told) << run.output;
    if (c.resultFolder.empty()) {
        EXPECT_FALSE(tookResult(out));
    } else {
        EXPECT_TRUE(tookResult(c.resultFolder == "OUT" ? out : bundle.Home() / c.resultFolder))
            << run.output;
    }
    // Nothing was taken for a folder or a source beside the program's start.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(bundle.Work())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "out"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EmptyArgumentTest,
    ::testing::Values(
        TEmptyArgumentCase{"EmptyOutputFolderThenAnOption",
                           {"-o", "", "-uo", "1", "-p", Selection, "SOURCE"},
                           0,
                           "Videos",
                           {}},
        TEmptyArgumentCase{
            "EmptyLanguage", {"-l", "", "-p", Selection, "-o", "OUT", "SOURCE"}, 0, "OUT", {}},
        TEmptyArgumentCase{"EmptySelection",
                           {"-p", "", "-o", "OUT", "SOURCE"},
                           1,
                           "",
                           {"Korvex: -r starts no job: no profile is ticked"}},
        TEmptyArgumentCase{
            "TrailingEmptyArgument", {"-p", Selection, "-o", "OUT", "SOURCE", ""}, 0, "OUT", {}},
        TEmptyArgumentCase{"EmptyArgumentWhereNoOptionTakesIt",
                           {"", "-p", Selection, "", "-o", "OUT", "SOURCE"},
                           0,
                           "OUT",
                           {}},
        TEmptyArgumentCase{"EmptyValueOfABoolean",
                           {"-p", Selection, "-o", "OUT", "-uo", "", "SOURCE"},
                           1,
                           "",
                           {"Korvex: Bad value '' for option '-uo': Could not convert variant of "
                            "type (String) into type (Boolean); the program ends"}}),
    [](const ::testing::TestParamInfo<TEmptyArgumentCase>& info) {
        return std::string(info.param.name);
    });

} // namespace
