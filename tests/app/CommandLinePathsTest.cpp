// Paths on the command line, taken in against the folder the program was started from.
#include "app/CommandLinePaths.h"

#include "CapturedStderr.h"
#include "settings/Parameters.h"
#include "settings/TAppParameters.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct TCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string outputFolder;
    std::vector<std::string> inputFiles;
    std::string told = {}; // on stderr
};

void PrintTo(const TCase& c, std::ostream* out) {
    *out << c.name;
}

class CommandLinePathsTest : public ::testing::TestWithParam<TCase> {
protected:
    void SetUp() override {
        DeclareMainParameters();
        MainParameters->SetValue(OutputFolderID, std::string("/saved/out"));
    }
    void TearDown() override { MainParameters.reset(); }
};

TEST_P(CommandLinePathsTest, InputFilesAndTheOutputFolderBecomeAbsolute) {
    const TCase& c = GetParam();
    testsupport::CapturedStderr captured;
    const bool taken = ParseCommandLinePaths(*MainParameters, c.arguments, "/start/here");
    EXPECT_EQ(taken, c.told.empty());
    EXPECT_EQ(MainParameters->GetValue(OutputFolderID).AsString(), c.outputFolder);
    EXPECT_EQ(MainParameters->InputFiles, c.inputFiles);
    EXPECT_EQ(captured.Text(), c.told);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLinePathsTest,
    ::testing::Values(
        TCase{"RelativeFile", {"clip.mp4"}, "/saved/out", {"/start/here/clip.mp4"}},
        TCase{"DotStepsDropped",
              {"-o", "./out/.", "./a/./b.mp4"},
              "/start/here/out",
              {"/start/here/a/b.mp4"}},
        TCase{"AbsoluteKept", {"-o", "/abs/out", "/abs/clip.mp4"}, "/abs/out", {"/abs/clip.mp4"}},
        TCase{"ParentStepsKept",
              {"-o", "../up", "../clip.mp4"},
              "/start/here/../up",
              {"/start/here/../clip.mp4"}},
        TCase{"EmptyFolderStaysEmpty", {"-o", ""}, "", {}},
        // A name that only looks like an option value is still a folder.
        TCase{"FolderNamedLikeACommand", {"-o", "-x"}, "/start/here/-x", {}},
        // The parsing stops at an unknown option: what follows is not taken, the loaded value
        // stays as it was.
        TCase{"ParsingStopsBeforeTheFolder",
              {"a.mp4", "--o", "out", "b.mp4"},
              "/saved/out",
              {"/start/here/a.mp4"},
              "Korvex: Unrecognized option '--o': the rest of the command line is ignored\n"},
        TCase{"OptionAfterADoubleDash",
              {"a.mp4", "--", "-o", "out", "b.mp4"},
              "/saved/out",
              {"/start/here/a.mp4"},
              "Korvex: Unrecognized option '--': the rest of the command line is ignored\n"},
        TCase{"MissingValue",
              {"a.mp4", "-o"},
              "/saved/out",
              {"/start/here/a.mp4"},
              "Korvex: Missing argument for option '-o': the rest of the command line is "
              "ignored\n"},
        // An unattended run (-s or -x, before the error or after it) ends there.
        TCase{"HiddenRunEndsAtAnUnknownOption",
              {"-s", "a.mp4", "--o", "out"},
              "/saved/out",
              {"/start/here/a.mp4"},
              "Korvex: Unrecognized option '--o': the program ends\n"},
        TCase{"ExitAfterPastTheError",
              {"a.mp4", "--", "-x"},
              "/saved/out",
              {"/start/here/a.mp4"},
              "Korvex: Unrecognized option '--': the program ends\n"},
        // The last of two values counts, and nothing is bad about it.
        TCase{"OptionGivenTwice", {"-o", "one", "-o", "two"}, "/start/here/two", {}}),
    [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.name); });

// The option and its value are named, since the start-up's box names neither and a hidden run
// shows none.
TEST(CommandLinePaths, AValueThatDoesNotConvertIsNamedAndLeavesTheLoadedFolder) {
    DeclareMainParameters();
    MainParameters->SetValue(OutputFolderID, std::string("/saved/out"));
    testsupport::CapturedStderr captured;
    EXPECT_THROW(ParseCommandLinePaths(*MainParameters, {"-uo", "per\x1Bhaps", "-s"}, "/start"),
                 ECommandLineValueError);
    EXPECT_EQ(captured.Text(), "Korvex: Bad value 'per?haps' for option '-uo': Could not convert "
                               "variant of type (String) into type (Boolean); the program ends\n");
    EXPECT_EQ(MainParameters->GetValue(OutputFolderID).AsString(), "/saved/out");
    MainParameters.reset();
}

// Only a selection that the command line gives is the user's to be told about; a saved one
// stays in place either way.
TEST(CommandLinePaths, TheSelectionIsKnownOnlyWhenTheCommandLineGivesOne) {
    DeclareMainParameters();
    const std::string saved = R"({"Selected":["Saved"]})";
    const std::string given = R"({"Selected":["Given"]})";
    MainParameters->SetValue(TransTypeID, saved);
    ParseCommandLinePaths(*MainParameters, {"-p", given, "a.mp4"}, "/start");
    EXPECT_EQ(CommandLineSelection(), given);
    EXPECT_EQ(MainParameters->GetValue(TransTypeID).AsString(), given);
    MainParameters->SetValue(TransTypeID, saved);
    ParseCommandLinePaths(*MainParameters, {"-o", "out", "a.mp4"}, "/start");
    EXPECT_EQ(CommandLineSelection(), std::nullopt);
    EXPECT_EQ(MainParameters->GetValue(TransTypeID).AsString(), saved);
    MainParameters.reset();
}

TEST(CommandLinePaths, WithoutAStartFolderPathsStayAsGiven) {
    EXPECT_EQ(AbsoluteAgainst("clip.mp4", ""), "clip.mp4");
}

} // namespace
