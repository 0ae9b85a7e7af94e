// Bad input to the built program: each piece is named once on stderr, and the run ends as the
// same run without it does, with the same results; only an unattended run (-s or -x) fails when
// its command line had an error, and it ends at once.
#include "BundleCopy.h"
#include "CopyProfile.h"
#include "XvfbDisplay.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using testsupport::BundleCopy;
using testsupport::ToldLines;

namespace {

using testsupport::CopyProfile;

class BadInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        bundle.RemoveShippedProfiles();
        bundle.AddProfileFile("copy.xml", CopyProfile);
        fs::create_directories(out);
        std::ofstream(source) << "source";
    }

    // A batch of the Copy profile that the command line starts and ends, with extra arguments
    // before the source or after it.
    BundleCopy::Result batch(const std::vector<std::string>& before,
                             const std::vector<std::string>& after = {},
                             int timeoutMs = 60000) const {
        std::vector<std::string> args = {"-l", "en",         "-p", R"({"Selected":["Copy"]})",
                                         "-o", out.string(), "-r", "-x"};
        args.insert(args.end(), before.begin(), before.end());
        args.push_back(source.string());
        args.insert(args.end(), after.begin(), after.end());
        BundleCopy::Result run = bundle.Run(args, timeoutMs);
        EXPECT_TRUE(run.finished) << run.output;
        return run;
    }

    // The result the run made, removed for the next run.
    bool tookResult() const {
        const bool made = fs::exists(out / "a.copy");
        fs::remove(out / "a.copy");
        return made;
    }

    BundleCopy bundle;
    fs::path out = bundle.Work() / "out";
    fs::path source = bundle.Work() / "a.txt";
};

TEST_F(BadInputTest, CommandLine) {
    const auto plain = batch({});
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    ASSERT_TRUE(tookResult());
    EXPECT_EQ(ToldLines(plain.output), std::vector<std::string>{});

    // The last of two values counts; nothing is wrong with that.
    const auto twice = batch({"-o", (bundle.Work() / "elsewhere").string(), "-o", out.string()});
    EXPECT_EQ(twice.exitCode, plain.exitCode) << twice.output;
    EXPECT_TRUE(tookResult());
    EXPECT_EQ(ToldLines(twice.output), std::vector<std::string>{});
}

struct TUnattendedCase {
    const char* name;
    std::vector<std::string> args; // "SOURCE" and "OUT" stand for the fixture's paths
    std::string told;
};

void PrintTo(const TUnattendedCase& c, std::ostream* out) {
    *out << c.name;
}

class UnattendedRunTest : public BadInputTest,
                          public ::testing::WithParamInterface<TUnattendedCase> {};

const std::string Selection = R"({"Selected":["Copy"]})";

const std::string BadValueLine = "Korvex: Bad value 'maybe' for option '-uo': Could not convert "
                                 "variant of type (String) into type (Boolean); the program ends";

// With -s or -x anywhere on the line, a command-line error ends the program before any window
// and before any job: a window that opens, or a hidden run with no batch, would wait forever and
// fail the test at its limit.
TEST_P(UnattendedRunTest, ACommandLineErrorEndsTheProgramAtOnce) {
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args)
        args.push_back(arg == "SOURCE" ? source.string() : arg == "OUT" ? out.string() : arg);
    const BundleCopy::Result run = bundle.Run(args, 15000);
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_FALSE(tookResult());
    EXPECT_EQ(ToldLines(run.output), std::vector<std::string>{GetParam().told});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnattendedRunTest,
    ::testing::Values(
        TUnattendedCase{
            "UnknownOptionFirst",
            {"-q", "-l", "en", "-p", Selection, "-o", "OUT", "-s", "-r", "-x", "SOURCE"},
            "Korvex: Unrecognized option '-q': the program ends"},
        TUnattendedCase{"UnknownOptionAfterHiddenMode",
                        {"-l", "en", "-s", "-q", "-r", "-x", "SOURCE"},
                        "Korvex: Unrecognized option '-q': the program ends"},
        TUnattendedCase{
            "BadValueInHiddenModeWithoutABatch", {"-s", "-uo", "maybe", "SOURCE"}, BadValueLine},
        // Parsing ends at "--": the -x after it is still seen.
        TUnattendedCase{"DoubleDashBeforeExitAfter",
                        {"-l", "en", "-p", Selection, "-o", "OUT", "-r", "SOURCE", "--", "-x"},
                        "Korvex: Unrecognized option '--': the program ends"},
        TUnattendedCase{"UnknownOptionAfterTheSourceWithoutHiddenMode",
                        {"-l", "en", "-p", Selection, "-o", "OUT", "-r", "-x", "SOURCE", "-V"},
                        "Korvex: Unrecognized option '-V': the program ends"},
        TUnattendedCase{"MissingValueAtTheEnd",
                        {"-s", "-p", Selection, "-r", "-x", "SOURCE", "-o"},
                        "Korvex: Missing argument for option '-o': the program ends"},
        TUnattendedCase{"HelpWithAnError",
                        {"-h", "-s", "--help"},
                        "Korvex: Unrecognized option '--help': the program ends"}),
    [](const ::testing::TestParamInfo<TUnattendedCase>& info) {
        return std::string(info.param.name);
    });

// The usage text goes to stdout in hidden mode, where no one would close a help window; the
// program then ends with 0 and runs no batch.
TEST_F(BadInputTest, HelpInHiddenModeGoesToStdout) {
    const std::vector<std::string> lines = {
        "Options:",      "-o string         results folder",
        "Commands:",     "-s                hidden mode: no question after a failed job",
        "Option types:",
    };
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-l", "en", "-h", "-s"},
          std::vector<std::string>{"-l", "en", "-p", Selection, "-o", out.string(), "-s", "-r",
                                   "-x", source.string(), "-h"}}) {
        const std::unique_ptr<QProcess> process = bundle.Start(args, {}, true);
        ASSERT_TRUE(process->waitForFinished(15000)) << testing::PrintToString(args);
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
        const std::string text = process->readAllStandardOutput().toStdString();
        for (const std::string& line : lines)
            EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << line << "\n" << text;
        EXPECT_EQ(ToldLines(process->readAllStandardError().toStdString()),
                  std::vector<std::string>{});
        EXPECT_FALSE(tookResult());
    }
}

// An unattended run makes the output folder it names: no question waits for an answer.
TEST_F(BadInputTest, AMissingOutputFolderInHiddenMode) {
    const fs::path missing = bundle.Work() / "not yet" / "there";
    const auto run = batch({"-s", "-o", missing.string()}, {}, 15000);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(fs::exists(missing / "a.copy")) << run.output;
    EXPECT_EQ(ToldLines(run.output), std::vector<std::string>{});
}

// In hidden mode no box waits for the bad value, also when the -s stands after it, where the
// parsing never came.
TEST_F(BadInputTest, BadValueInHiddenMode) {
    const std::vector<std::string> afters[] = {{"-uo", "maybe"}, {"-uo", "maybe", "-s"}};
    const std::vector<std::string> befores[] = {{"-s"}, {}};
    for (int i = 0; i < 2; ++i) {
        // It ends before any window is made: a box that waits fails the test in seconds.
        const auto run = batch(befores[i], afters[i], 15000);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_FALSE(tookResult()) << i;
        EXPECT_EQ(ToldLines(run.output), std::vector<std::string>{BadValueLine}) << i;
    }
}

struct BoxRun {
    BundleCopy::Result run;
    bool answered = false;
};

// Runs the program on a private X server, where a user waits for a box of the program's name
// (the main window's caption is another) and answers it with its key.
BoxRun RunAnsweringTheBox(const BundleCopy& bundle, const std::vector<std::string>& args) {
    const testsupport::XvfbDisplay display;
    BoxRun result;
    if (display.Name().empty()) {
        result.run.output = "Xvfb did not start";
        return result;
    }
    std::atomic<bool> ended{false};
    std::thread user([&] {
        std::string ids;
        while (!ended &&
               !display.Tool({"xdotool", "search", "--onlyvisible", "--name", "^Korvex$"}, ids))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (ended)
            return;
        display.Tool({"xdotool", "windowfocus", "--sync", ids.substr(0, ids.find('\n'))});
        result.answered = display.Tool({"xdotool", "key", "Return"});
    });
    result.run = bundle.Run(args, 60000, {{"DISPLAY", display.Name()}, {"QT_QPA_PLATFORM", "xcb"}});
    ended = true;
    user.join();
    return result;
}

// Without -s the start-up shows its one box; the run ends after it.
TEST_F(BadInputTest, BadValueWithoutHiddenModeShowsOneBox) {
    const std::vector<std::string> args = {"-l",
                                           "en",
                                           "-p",
                                           R"({"Selected":["Copy"]})",
                                           "-o",
                                           out.string(),
                                           "-r",
                                           "-x",
                                           source.string(),
                                           "-uo",
                                           "maybe"};
    const BoxRun box = RunAnsweringTheBox(bundle, args);
    ASSERT_TRUE(box.run.finished) << box.run.output;
    EXPECT_TRUE(box.answered);
    EXPECT_EQ(box.run.exitCode, 1) << box.run.output;
    EXPECT_FALSE(tookResult());
    EXPECT_EQ(ToldLines(box.run.output), std::vector<std::string>{BadValueLine});
}

// A name with bytes that are not UTF-8 comes in by the command line byte for byte; the window
// holds it as text, with U+FFFD for them. Its job is refused before its script runs, and the
// rest of the batch goes on. The folder is not made again under the text's spelling.
TEST_F(BadInputTest, NamesThatAreNotUtf8) {
    const fs::path work = bundle.Work();
    const std::string badSource = (work / "bad\xFFname.txt").string();
    const std::string badOut = (work / "out\xFE").string();
    const std::string badFolder = (work / "in\xFF").string();
    std::ofstream(badSource) << "source";
    fs::create_directories(badOut);
    fs::create_directories(badFolder);
    std::ofstream(badFolder + "/clip.txt") << "source";
    // As the window shows them.
    const auto shown = [](const std::string& raw) {
        return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())).toStdString();
    };
    const std::string sourceReason =
        "the source path holds bytes that are not UTF-8, and such a file cannot be converted";
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> told;
        bool converted; // the good source beside them
    };
    const Case cases[] = {
        {{"-o", out.string(), badSource, source.string()},
         {"Korvex: " + shown(badSource) + ", profile \"Copy\": " + sourceReason},
         true},
        {{"-o", badOut, source.string()},
         {"Korvex: " + source.string() + ", profile \"Copy\": the output folder " + badOut +
          " holds bytes that are not UTF-8, and no result can be written there"},
         false},
        {{"-uo", "0", badFolder + "/clip.txt"},
         {"Korvex: " + shown(badFolder + "/clip.txt") + ", profile \"Copy\": " + sourceReason},
         false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-l", "en", "-p", R"({"Selected":["Copy"]})",
                                         "-s", "-r", "-x"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const BundleCopy::Result run = bundle.RunWithBytes(args, 60000);
        ASSERT_TRUE(run.finished) << run.output;
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_EQ(ToldLines(run.output), c.told);
        EXPECT_EQ(tookResult(), c.converted);
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(work))
        names.push_back(entry.path().lexically_relative(work).string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "bad\xFFname.txt", "in\xFF",
                                               "in\xFF/clip.txt", "out", "out\xFE"}));
}

TEST_F(BadInputTest, ASelectionThatIsNotJson) {
    const auto run = batch({"-p", "not json at all"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_FALSE(tookResult());
    EXPECT_EQ(ToldLines(run.output),
              std::vector<std::string>{"Korvex: -r starts no job: no profile is ticked; -p 'not "
                                       "json at all': not JSON (illegal value at offset 1)"});
}

// A title can hold a terminal's controls as UTF-8 characters (CSI, NEL), and a file name as
// bytes of that range outside UTF-8: none of them reaches the terminal.
TEST_F(BadInputTest, NoControlCharacterReachesStderr) {
    bundle.AddProfileFile("\x9B"
                          "2J\xC2\x85.xml",
                          "");
    const auto run = batch({"-p", "{\"Selected\":[\"Copy\",\"a\xC2\x9B"
                                  "31mb\xC2\x85\"]}"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(tookResult());
    const std::string profiles = (bundle.Dir() / "Profiles").string();
    EXPECT_EQ(ToldLines(run.output),
              (std::vector<std::string>{
                  "Korvex: " + profiles + "/?2J?.xml: line 1: Document is empty",
                  "Korvex: -p titles that match no profile in the interface language EN: "
                  "[\"a?31mb?\"]"}));
    for (const std::string& line : ToldLines(run.output))
        for (const char c : line)
            EXPECT_FALSE(
                static_cast<unsigned char>(c) == 0xC2 ||
                (static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) <= 0x9F))
                << line;
}

// The chosen language's file of random bytes leaves the interface in its design language; the
// run says so, and goes on.
TEST_F(BadInputTest, ALanguageFileThatCannotBeRead) {
    const fs::path file = bundle.Dir() / "Data" / "Korvex.EN.ini";
    std::ofstream(file, std::ios::binary) << std::string("\x89PNG\r\n\x1A\n\0\0\x07\xFE", 12);
    const auto run = batch({});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(tookResult());
    EXPECT_EQ(ToldLines(run.output),
              std::vector<std::string>{"Korvex: " + file.string() +
                                       ": 2 of 3 lines are not valid UTF-8 and are left out; no "
                                       "line is a record (kind, key and text separated by tabs)"});
}

TEST_F(BadInputTest, ProfileFiles) {
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string(CopyProfile).substr(39)) { // without the UTF-8 declaration
        utf16 += c;
        utf16 += '\0';
    }
    bundle.AddProfileFile("empty.xml", "");
    bundle.AddProfileFile("random.xml", std::string("\x89PNG\r\n\x1A\n\0\0\x07\xFE", 12));
    bundle.AddProfileFile("wide.xml", utf16);
    const auto run = batch({});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(tookResult());
    const std::string profiles = (bundle.Dir() / "Profiles").string();
    EXPECT_EQ(
        ToldLines(run.output),
        (std::vector<std::string>{"Korvex: " + profiles + "/empty.xml: line 1: Document is empty",
                                  "Korvex: " + profiles +
                                      "/random.xml: line 1: Start tag expected, '<' not found"}));
}

TEST_F(BadInputTest, SettingsFiles) {
    const std::string file = bundle.SettingsFile().string();
    std::vector<std::string> told;
    for (int i = 0; i < 3; ++i) {
        fs::create_directories(bundle.SettingsFile().parent_path());
        std::ofstream(file) << "[General]\nOutputFolder=\xFF" << i << "\n";
        const auto run = batch({});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(tookResult()) << i;
        for (const std::string& line : ToldLines(run.output))
            told.push_back(line);
    }
    const std::string aside[] = {file + ".bad", file + ".bad.1", file + ".bad.2"};
    EXPECT_EQ(told, (std::vector<std::string>{
                        "Korvex: " + file + ": not valid UTF-8, moved to " + aside[0],
                        "Korvex: " + file + ": not valid UTF-8, moved to " + aside[1],
                        "Korvex: " + file + ": not valid UTF-8, moved to " + aside[2],
                    }));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(testsupport::readFile(aside[i]),
                  "[General]\nOutputFolder=\xFF" + std::to_string(i) + "\n");
}

// The settings file's name has room for ".ini" but not for ".bad": it cannot be moved aside, and
// the run says why, once, however often it opens its settings.
TEST_F(BadInputTest, ASettingsFileThatCannotBeMovedAside) {
    bundle.RenameExecutable(std::string(248, 'K'));
    const fs::path file = bundle.SettingsFile();
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "[General]\nOutputFolder=\xFF\n";
    const auto run = batch({});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(tookResult());
    EXPECT_EQ(ToldLines(run.output),
              std::vector<std::string>{"Korvex: " + file.string() +
                                       ": not valid UTF-8, read as empty: cannot move " +
                                       file.string() + ": File name too long"});
}

} // namespace
