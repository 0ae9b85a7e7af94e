/*
 * Tests how the main parameter set ties command-line options to identifiers, how Save writes the
 * stored values to the per-user file and Load reads them back, and how a probe program run as a
 * child process merges its data file, the user file and the command line at start. StoreFixture
 * supplies a TempDir, and the user file is expected under that folder's config subfolder. Files
 * are compared byte for byte, starting with a UTF-8 byte-order mark where Save writes one.
 */
#include "settings/Parameters.h"
#include "StoreFixture.h"

#include "platform/Paths.h"
#include "platform/StringUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawn so the probe runs with the test's environment.
extern char** environ;

namespace {

using testsupport::readFile;

const std::string bom = "\xEF\xBB\xBF";

// Each option of the command line sets the parameter that the program reads through its
// identifier, from the value it starts with to one of the parameter's own kind.
TEST(ParametersTest, EachOptionSetsTheParameterThatItsIdentifierReads) {
    StoreFixture fixture;
    struct TCase {
        // Held by address and read only after each DeclareMainParameters.
        const int32_t* id;
        std::vector<std::string> arguments;
        Variant before;
        Variant after;
    };
    // An untouched command reads as int8_t zero, a given one as int32_t one.
    const Variant noCommand = int8_t{0};
    const Variant command = int32_t{1};
    const TCase cases[] = {
        {&TransTypeID, {"-p", "{}"}, "", "{}"},
        {&ShowWindowID, {"-v", "1"}, false, true},
        {&OutputFolderID, {"-o", "/out"}, "", "/out"},
        {&UseOutputFolderID, {"-uo", "0"}, true, false},
        {&ShowHelpID, {"-h"}, noCommand, command},
        {&ExitAfterID, {"-x"}, noCommand, command},
        {&RunAtStartID, {"-r"}, noCommand, command},
        {&HiddenmodeID, {"-s"}, noCommand, command},
        {&ForceLanguageID, {"-l", "de"}, "", "de"},
    };
    for (const TCase& c : cases) {
        DeclareMainParameters();
        const std::string& option = c.arguments.front();
        EXPECT_EQ(MainParameters->GetValue(*c.id), c.before) << option;
        EXPECT_EQ(MainParameters->ParseCommandLine(c.arguments), "") << option;
        EXPECT_EQ(MainParameters->GetValue(*c.id), c.after) << option;
    }
}

// What the main window stores through the identifiers reaches the user's file under its key, in
// declaration order, and comes back with its kind at the next start; the values that are not
// stored stay out of the file.
TEST(ParametersTest, StoredValuesReachTheUserFileUnderTheirKeysAndComeBack) {
    StoreFixture fixture;
    DeclareMainParameters();
    // The user file takes the name of the program ini; that path is then moved into the temp
    // folder so the test can check that Save never creates it.
    const std::string name = ExtractFileName(MainParameters->IniFileNames[stProgramIni]);
    MainParameters->IniFileNames[stProgramIni] = fixture.dir.str() + "/program.ini";
    const std::pair<const int32_t*, Variant> stored[] = {
        {&TransTypeID, "{}"},
        {&OutputFolderID, "/o"},
        {&UseOutputFolderID, false},
        {&WindowWidthID, int32_t{800}},
        {&WindowHeightID, int32_t{600}},
        {&WindowTopID, int32_t{10}},
        {&WindowLeftID, int32_t{20}},
        {&BottomPanelHID, int32_t{150}},
        {&TopPanelHID, int32_t{90}},
        {&ReadyFilesListID, "a.mkv"},
        {&MaximizedID, true},
    };
    for (const auto& [id, value] : stored)
        MainParameters->SetValue(*id, value);
    // Commands, ShowWindow and ForceLanguage get values too, to show that these never reach the
    // file.
    for (const int32_t* id : {&ShowHelpID, &ExitAfterID, &RunAtStartID, &HiddenmodeID})
        MainParameters->SetValue(*id, int32_t{1});
    MainParameters->SetValue(ShowWindowID, true);
    MainParameters->SetValue(ForceLanguageID, "de");
    MainParameters->Save();
    const std::string file = fixture.dir.str() + "/config/Ostrel Software/Transcoder/" + name;
    // Keys come in declaration order, booleans are written as 0 or 1, and the section ends with a
    // blank line.
    EXPECT_EQ(readFile(file), bom + "[General]\nTransType={}\nOutputFolder=/o\n"
                                    "UseOutputFolder=0\nWindowWidth=800\nWindowHeight=600\n"
                                    "WindowTop=10\nWindowLeft=20\nBottomPanelH=150\n"
                                    "TopPanelH=90\nReadyFilesList=a.mkv\nMaximized=1\n\n");
    EXPECT_FALSE(std::filesystem::exists(fixture.dir.path() / "program.ini"));

    // A fresh declaration, so every value compared below comes from Load alone.
    DeclareMainParameters();
    MainParameters->Load();
    for (const auto& [id, value] : stored)
        EXPECT_EQ(MainParameters->GetValue(*id), value) << MainParameters->FindByID(*id)->Name;
}

TEST(ParametersTest, OnlyTheElevenStoredKeysReachTheUserFile) {
    StoreFixture fixture;
    DeclareMainParameters();
    MainParameters->IniFileNames[stProgramIni] = fixture.dir.str() + "/program.ini";
    // Parsed values that are not stored stay out of the file, and the untouched stored keys are
    // written with their defaults: -1 for sizes and positions, empty for text.
    MainParameters->ParseCommandLine({"-v", "1", "-l", "de", "-h", "-x", "-r", "-s", "-o", "/o"});
    MainParameters->Save();
    const std::string file = MainParameters->IniFileNames[stUserAppDataIni];
    EXPECT_EQ(readFile(file), bom + "[General]\nTransType=\nOutputFolder=/o\n"
                                    "UseOutputFolder=1\nWindowWidth=-1\nWindowHeight=-1\n"
                                    "WindowTop=-1\nWindowLeft=-1\nBottomPanelH=-1\n"
                                    "TopPanelH=-1\nReadyFilesList=\nMaximized=0\n\n");
    EXPECT_FALSE(std::filesystem::exists(fixture.dir.path() / "program.ini"));
}

// The probe copied into a program folder of the test's own, run with the given arguments.
class ProbeTest : public ::testing::Test, public StoreFixture {
protected:
    // The probe is copied into a folder of its own so the data file it writes goes to the Data
    // subfolder beside it.
    ProbeTest() {
        std::filesystem::create_directories(programDir());
        std::filesystem::copy_file(SETTINGS_PROBE, probe());
    }
    std::filesystem::path programDir() const { return dir.path() / "program folder"; }
    std::filesystem::path probe() const { return programDir() / "Korvex"; }
    std::filesystem::path dataFile() const { return programDir() / "Data/Korvex.ini"; }
    std::filesystem::path userFile() const {
        return dir.path() / "config/Ostrel Software/Transcoder/Korvex.ini";
    }

    // Spawns the probe with stdout on a pipe, reads to end of file, waits for it, and returns the
    // output split into lines.
    std::vector<std::string> run(const std::vector<std::string>& args) const {
        std::vector<std::string> argv = {probe().string()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> pointers;
        for (auto& a : argv)
            pointers.push_back(a.data());
        pointers.push_back(nullptr);
        int out[2];
        EXPECT_EQ(::pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // The child drops the read end; the parent drops the write end right after the spawn,
        // without which read would never see end of file.
        posix_spawn_file_actions_addclose(&actions, out[0]);
        pid_t pid = 0;
        const int spawned =
            posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string output;
        char buffer[4096];
        ssize_t n;
        // Reads until end of file (0) or an error (-1).
        while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
            output.append(buffer, static_cast<size_t>(n));
        ::close(out[0]);
        int status = 0;
        // The wait is only made for a child that was actually spawned.
        if (spawned == 0)
            ::waitpid(pid, &status, 0);
        EXPECT_EQ(spawned, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
        return SplitLines(output);
    }

    static bool has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(ProbeTest, FirstStartWritesTheDataFileWithItsDefaults) {
    const auto lines = run({});
    const std::string expected =
        bom + "[General]\n"
              "PlayCommand=\"{TP}/ffmpeg/bin/ffplay\" -hide_banner -i \"{I}\"\n"
              "PlayCommandVisible=1\n"
              "InfoCommand=\"{TP}/ffmpeg/bin/ffprobe\" -hide_banner -pretty -show_format "
              "-show_streams -i \"{I}\"\n"
              "InfoCommandOutputInNewWindow=1\n"
              "CustomAfterActionTitle=\n"
              "CustomAfterActionCommand=\n"
              "CustomAfterActionResetAction=1\n\n";
    EXPECT_EQ(readFile(dataFile()), expected);
    // Every user of the program reads it, though only its writer may change it.
    const auto mode = std::filesystem::status(dataFile()).permissions();
    // Masking with perms::all keeps only the permission bits, so the check is exactly mode 0644.
    EXPECT_EQ(mode & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    // The probe prints each value as a key, then the number and text that follow '='.
    EXPECT_TRUE(has(lines, "datafile=" + dataFile().string()));
    EXPECT_TRUE(has(lines, "data.PlayCommand=256:\"{TP}/ffmpeg/bin/ffplay\" -hide_banner -i "
                           "\"{I}\""));
    EXPECT_TRUE(has(lines, "data.PlayCommandVisible=11:True"));
    EXPECT_TRUE(has(lines, "data.CustomAfterActionTitle=256:"));
    EXPECT_TRUE(has(lines, "main.UseOutputFolder=11:True"));
    EXPECT_TRUE(has(lines, "main.WindowWidth=3:-1"));
    EXPECT_TRUE(has(lines, "main.ShowHelp=16:0"));
    // The main set is written only when the main window closes.
    EXPECT_FALSE(std::filesystem::exists(userFile()));
}

TEST_F(ProbeTest, ExistingDataFileIsReadAndNeverRewritten) {
    // No byte-order mark and only some keys; the missing ones get their defaults, as the checks
    // below show.
    const std::string edited = "[General]\nPlayCommand=mpv \"{I}\"\nPlayCommandVisible=0\n";
    dir.write("program folder/Data/Korvex.ini", edited);
    const auto lines = run({});
    EXPECT_EQ(readFile(dataFile()), edited);
    EXPECT_TRUE(has(lines, "data.PlayCommand=256:mpv \"{I}\""));
    EXPECT_TRUE(has(lines, "data.PlayCommandVisible=11:False"));
    EXPECT_TRUE(has(lines, "data.InfoCommandOutputInNewWindow=11:True"));
    EXPECT_TRUE(has(lines, "data.CustomAfterActionResetAction=11:True"));
}

TEST_F(ProbeTest, CommandLineOverridesStoredValuesWhichOverrideDefaults) {
    dir.write("config/Ostrel Software/Transcoder/Korvex.ini",
              bom + "[General]\nOutputFolder=/stored\nUseOutputFolder=0\nWindowWidth=800\n"
                    "ShowWindow=1\n");
    const auto lines =
        run({"-o", "/from the command line", "clip one.mp4", "", "-h", "b.mkv", "-Q", "after.mp4"});
    EXPECT_TRUE(has(lines, "error=Unrecognized option '-Q'"));
    EXPECT_TRUE(has(lines, "input=clip one.mp4"));
    EXPECT_TRUE(has(lines, "input=b.mkv"));
    EXPECT_FALSE(has(lines, "input=after.mp4"));
    EXPECT_FALSE(has(lines, "input="));
    EXPECT_TRUE(has(lines, "main.OutputFolder=256:/from the command line"));
    EXPECT_TRUE(has(lines, "main.UseOutputFolder=11:False"));
    // The stored 800 replaces the default -1 because the command line does not set it.
    EXPECT_TRUE(has(lines, "main.WindowWidth=3:800"));
    EXPECT_TRUE(has(lines, "main.ShowHelp=3:1"));
    // Not stored, so a value in the file is never read.
    EXPECT_TRUE(has(lines, "main.ShowWindow=11:False"));
}

} // namespace
