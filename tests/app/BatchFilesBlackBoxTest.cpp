// The built program keeps every file of its batch, the sources and what its jobs made, and a
// -r -x run names each job that did not succeed on stderr, with its reason.
#include "BundleCopy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::BundleCopy;
using testsupport::ToldLines;

namespace {

// "Replace" stands for an editor that saves clip.mkv by a rename while the batch runs: its job
// on a.dat replaces the clip, its other jobs remux into the output folder.
const std::string Profiles = R"(<?xml version="1.0" encoding="UTF-8"?>
<OstrelTranscoderConfig Version="1">
  <Profile>
    <Title Lang="EN">Copy</Title>
    <Script><![CDATA[cp "{I}" "{OP}/{IN}.copy"]]></Script>
    <ResultFileName>{OP}/{IN}.copy</ResultFileName>
  </Profile>
  <Profile>
    <Title Lang="EN">Copy too</Title>
    <Script><![CDATA[printf too > "{OP}/{IN}.copy"]]></Script>
    <ResultFileName>{OP}/{IN}.copy</ResultFileName>
  </Profile>
  <Profile>
    <Title Lang="EN">Broken</Title>
    <Script><![CDATA[echo "no such codec" >&2; exit 3]]></Script>
    <ResultFileName>{OP}/{IN}.broken</ResultFileName>
  </Profile>
  <Profile>
    <Title Lang="EN">Late</Title>
    <Script><![CDATA[(sleep 1; printf late > "{OP}/{IN}.late") >/dev/null 2>&1 &]]></Script>
    <ResultFileName>{OP}/{IN}.late</ResultFileName>
  </Profile>
  <Profile>
    <Title Lang="EN">Replace</Title>
    <Script><![CDATA[if [ "{IE}" = dat ]; then mv "{IP}/replacement.mkv" "{IP}/clip.mkv"; else "{TP}/ffmpeg/bin/ffmpeg" -hide_banner -nostdin -y -i "{I}" -c copy "{OP}/{IN}.mkv"; fi]]></Script>
    <ResultFileName>{OP}/{IN}.mkv</ResultFileName>
  </Profile>
  <Profile>
    <Title Lang="EN">Missing tool</Title>
    <Script><![CDATA["{TP}/ffmpeg/bin/none" -i "{I}" "{OP}/{IN}.none"]]></Script>
    <ResultFileName>{OP}/{IN}.none</ResultFileName>
  </Profile>
  <Profile>
    <Title Lang="EN">Not a program</Title>
    <Script><![CDATA["{I}" "{OP}/{IN}.run"]]></Script>
    <ResultFileName>{OP}/{IN}.run</ResultFileName>
  </Profile>
</OstrelTranscoderConfig>
)";

// The content that makes a real clip instead of a text file.
const std::string Clip = "<clip>";

// Names that the shell, the placeholders and the program's stderr lines must all leave alone:
// a file name and the start of a folder name, and the file name as stderr shows it.
const std::string Hostile = "-it's \"a\" $HOME `id`\nc {I}{IN}{IE}{OP}{TP}{WT}{TPE}";
const std::string HostileFolder = "{I}{IN}{IE}{OP}{TP}{WT}{TPE} $HOME ";
const std::string HostileShown = "-it's \"a\" $HOME `id`?c {I}{IN}{IE}{OP}{TP}{WT}{TPE}";
const std::string Remux = "MKV (remux, streams copied)";

struct TBatchFilesCase {
    const char* name;
    // The files below the work folder before the run, with their contents; a name that ends in
    // "/" is a folder, "name=target" a link to target, which is relative to the link's folder.
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> titles;
    // The output folder below the work folder; empty for the sources' own folders.
    std::string outputFolder;
    std::vector<std::string> listed;
    int exitCode;
    // The program's lines on stderr, "@" for the work folder.
    std::vector<std::string> told;
    // The files after the run: "-" for none, "+" for one of some length, "=name" for the bytes
    // that name held before the run, else the content.
    std::vector<std::pair<std::string, std::string>> after;
};

void PrintTo(const TBatchFilesCase& c, std::ostream* out) {
    *out << c.name;
}

std::string withWork(std::string text, const fs::path& work) {
    for (size_t at; (at = text.find('@')) != std::string::npos;)
        text.replace(at, 1, work.string());
    return text;
}

void makeFiles(const fs::path& work, const TBatchFilesCase& c) {
    for (const auto& [name, content] : c.files) {
        const size_t link = name.find('=');
        if (link != std::string::npos) {
            fs::create_symlink(name.substr(link + 1), work / name.substr(0, link));
        } else if (name.back() == '/') {
            fs::create_directories(work / name);
        } else if (content == Clip) {
            fs::create_directories((work / name).parent_path());
            testsupport::MakeClip(work / name);
        } else {
            fs::create_directories((work / name).parent_path());
            std::ofstream(work / name, std::ios::binary) << content;
        }
    }
}

class BatchFilesTest : public ::testing::TestWithParam<TBatchFilesCase> {};

TEST_P(BatchFilesTest, KeepsTheBatchsFilesAndTellsEveryFailedJob) {
    const TBatchFilesCase& c = GetParam();
    BundleCopy bundle;
    bundle.AddProfileFile("test.xml", Profiles);
    const fs::path work = bundle.Work();
    makeFiles(work, c);
    std::map<std::string, std::string> before;
    for (const auto& [name, content] : c.files)
        if (fs::is_regular_file(work / name))
            before[name] = testsupport::readFile(work / name);

    std::string selected = R"({"Selected":[)";
    for (size_t i = 0; i < c.titles.size(); ++i)
        selected += (i ? ",\"" : "\"") + c.titles[i] + "\"";
    selected += "]}";
    std::vector<std::string> args = {"-l", "en", "-p", selected, "-s", "-r", "-x"};
    if (c.outputFolder.empty()) {
        args.insert(args.end(), {"-uo", "0"});
    } else {
        args.insert(args.end(), {"-o", (work / c.outputFolder).string()});
    }
    for (const std::string& name : c.listed)
        args.push_back((work / name).string());
    const auto run = bundle.Run(args, 60000);
    ASSERT_TRUE(run.finished) << run.output;

    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    std::vector<std::string> told;
    for (const std::string& line : c.told)
        told.push_back(withWork(line, work));
    EXPECT_EQ(ToldLines(run.output), told) << run.output;
    for (const auto& [name, expected] : c.after) {
        const fs::path file = work / name;
        if (expected == "-") {
            EXPECT_FALSE(fs::exists(file)) << name;
        } else if (expected == "+") {
            EXPECT_TRUE(fs::is_regular_file(file) && fs::file_size(file) > 0) << name;
        } else {
            ASSERT_TRUE(fs::is_regular_file(file)) << name;
            const std::string wanted =
                expected[0] == '=' ? before.at(expected.substr(1)) : expected;
            EXPECT_TRUE(testsupport::readFile(file) == wanted) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, BatchFilesTest,
    ::testing::Values(
        // The output folder reaches the sources' folder through a link; clip.mkv is replaced
        // during the first job, after the batch had seen it.
        TBatchFilesCase{
            "ASourceReplacedDuringTheBatch",
            {{"media/a.dat", "data"},
             {"media/clip.mp4", Clip},
             {"media/clip.mkv", Clip},
             {"media/replacement.mkv", "replacement"},
             {"linked=media", ""}},
            {"Replace"},
            "linked",
            {"media/a.dat", "media/clip.mp4", "media/clip.mkv"},
            1,
            {"Korvex: @/media/clip.mp4, profile \"Replace\": the result "
             "@/linked/clip.mkv is the listed source file @/media/clip.mkv",
             "Korvex: @/media/clip.mkv, profile \"Replace\": the result "
             "@/linked/clip.mkv is the source file itself"},
            {{"media/clip.mkv", "=media/replacement.mkv"}, {"media/clip.mp4", "=media/clip.mp4"}}},
        // The same with a link to the clip in the output folder: only where the link leads now
        // tells that the result is the listed source.
        TBatchFilesCase{
            "AResultLinkedToASourceReplacedDuringTheBatch",
            {{"media/a.dat", "data"},
             {"media/clip.mp4", Clip},
             {"media/clip.mkv", Clip},
             {"media/replacement.mkv", "replacement"},
             {"out/", ""},
             {"out/clip.mkv=../media/clip.mkv", ""}},
            {"Replace"},
            "out",
            {"media/a.dat", "media/clip.mp4", "media/clip.mkv"},
            1,
            {"Korvex: @/media/clip.mp4, profile \"Replace\": the result "
             "@/out/clip.mkv is the listed source file @/media/clip.mkv",
             "Korvex: @/media/clip.mkv, profile \"Replace\": the result "
             "@/out/clip.mkv is the source file itself"},
            {{"media/clip.mkv", "=media/replacement.mkv"}, {"media/clip.mp4", "=media/clip.mp4"}}},
        // clip.mp4 and clip.mkv listed, results beside the sources, names that hold every
        // placeholder: the remux of the first would replace the second, through the linked
        // folder, and the second would replace itself.
        TBatchFilesCase{"HostileNamesThroughALinkedFolder",
                        {{HostileFolder + "media/" + Hostile + ".mp4", Clip},
                         {HostileFolder + "media/" + Hostile + ".mkv", Clip},
                         {HostileFolder + "linked=" + HostileFolder + "media", ""}},
                        {Remux},
                        "",
                        {HostileFolder + "linked/" + Hostile + ".mp4",
                         HostileFolder + "media/" + Hostile + ".mkv"},
                        1,
                        {"Korvex: @/" + HostileFolder + "linked/" + HostileShown +
                             ".mp4, profile \"" + Remux + "\": the result @/" + HostileFolder +
                             "linked/" + HostileShown + ".mkv is the listed source file @/" +
                             HostileFolder + "media/" + HostileShown + ".mkv",
                         "Korvex: @/" + HostileFolder + "media/" + HostileShown +
                             ".mkv, profile \"" + Remux + "\": the result @/" + HostileFolder +
                             "media/" + HostileShown + ".mkv is the source file itself"},
                        {{HostileFolder + "media/" + Hostile + ".mp4",
                          "=" + HostileFolder + "media/" + Hostile + ".mp4"},
                         {HostileFolder + "media/" + Hostile + ".mkv",
                          "=" + HostileFolder + "media/" + Hostile + ".mkv"}}},
        // Results beside the source: its folder is a name like any other, whatever it holds.
        TBatchFilesCase{"ASourceFolderNamedAfterFixedFolders",
                        {{"x{TP}{WT}{TPE}/a.dat", "data"}},
                        {"Copy"},
                        "",
                        {"x{TP}{WT}{TPE}/a.dat"},
                        0,
                        {},
                        {{"x{TP}{WT}{TPE}/a.copy", "data"}}},
        TBatchFilesCase{"TwoSourcesOfOneNameIntoOneFolder",
                        {{"a/clip.mp4", "a"}, {"b/clip.mp4", "b"}, {"out/", ""}},
                        {"Copy"},
                        "out",
                        {"a/clip.mp4", "b/clip.mp4"},
                        1,
                        {"Korvex: @/b/clip.mp4, profile \"Copy\": the result @/out/clip.copy "
                         "would overwrite @/out/clip.copy, made by an earlier job of this batch"},
                        {{"out/clip.copy", "a"}}},
        TBatchFilesCase{"TwoExtensionsOfOneNameBesideEachOther",
                        {{"clip.avi", "avi"}, {"clip.mov", "mov"}},
                        {"Copy"},
                        "",
                        {"clip.avi", "clip.mov"},
                        1,
                        {"Korvex: @/clip.mov, profile \"Copy\": the result @/clip.copy would "
                         "overwrite @/clip.copy, made by an earlier job of this batch"},
                        {{"clip.copy", "avi"}}},
        TBatchFilesCase{"TwoProfilesOfOneResultName",
                        {{"a.txt", "a"}, {"out/", ""}},
                        {"Copy", "Copy too"},
                        "out",
                        {"a.txt"},
                        1,
                        {"Korvex: @/a.txt, profile \"Copy too\": the result @/out/a.copy would "
                         "overwrite @/out/a.copy, made by an earlier job of this batch"},
                        {{"out/a.copy", "a"}}},
        // The unlisted mp4.mp4 is what the listed name would read as placeholders.
        TBatchFilesCase{"AFileNamedAfterPlaceholdersConvertsItself",
                        {{"{IE}.mp4", Clip}, {"mp4.mp4", Clip}},
                        {"MKV (remux, streams copied)"},
                        "",
                        {"{IE}.mp4"},
                        0,
                        {},
                        {{"{IE}.mkv", "+"}, {"mp4.mkv", "-"}, {"mp4.mp4", "=mp4.mp4"}}},
        // A job that cannot work is refused before its script runs, and the batch goes on.
        TBatchFilesCase{"AListedSourceThatDoesNotExist",
                        {{"out/", ""}, {"a.txt", "a"}, {"folder.txt/", ""}},
                        {"Copy"},
                        "out",
                        {"missing.mp4", "a.txt", "folder.txt"},
                        1,
                        {"Korvex: @/missing.mp4, profile \"Copy\": the source file does not "
                         "exist",
                         "Korvex: @/folder.txt, profile \"Copy\": the source is a folder, not a "
                         "file"},
                        {{"out/missing.copy", "-"}, {"out/a.copy", "a"}, {"out/folder.copy", "-"}}},
        TBatchFilesCase{"AnOutputFolderThatIsAFile",
                        {{"out", "not a folder"}, {"a.txt", "a"}},
                        {"Copy"},
                        "out",
                        {"a.txt"},
                        1,
                        {"Korvex: @/a.txt, profile \"Copy\": the output folder @/out is not a "
                         "folder"},
                        {{"out", "not a folder"}}},
        // A shared output folder in which another user planted links under the results' names:
        // to a file elsewhere, to a folder, to nothing.
        TBatchFilesCase{"ResultNamesThatAreLinks",
                        {{"music/keep.copy", "keep"},
                         {"a.txt", "a"},
                         {"b.txt", "b"},
                         {"c.txt", "c"},
                         {"d.txt", "d"},
                         {"out/", ""},
                         {"out/a.copy=../music/keep.copy", ""},
                         {"out/b.copy=../music", ""},
                         {"out/c.copy=gone", ""}},
                        {"Copy"},
                        "out",
                        {"a.txt", "b.txt", "c.txt", "d.txt"},
                        1,
                        {"Korvex: @/a.txt, profile \"Copy\": the result @/out/a.copy is a "
                         "symbolic link to ../music/keep.copy, and the tool would write through "
                         "it",
                         "Korvex: @/b.txt, profile \"Copy\": the result @/out/b.copy is a "
                         "symbolic link to ../music, and the tool would write through it",
                         "Korvex: @/c.txt, profile \"Copy\": the result @/out/c.copy is a "
                         "symbolic link to gone, and the tool would write through it"},
                        {{"music/keep.copy", "keep"},
                         {"music/b.txt", "-"},
                         {"out/gone", "-"},
                         {"out/d.copy", "d"}}},
        // The shell's codes for a command that it could not start.
        TBatchFilesCase{"ToolsThatCannotStart",
                        {{"a.txt", "a"}, {"out/", ""}},
                        {"Missing tool", "Not a program", "Copy"},
                        "out",
                        {"a.txt"},
                        1,
                        {"Korvex: @/a.txt, profile \"Missing tool\": the tool ended with exit "
                         "code 127: a program that the script runs was not found",
                         "Korvex: @/a.txt, profile \"Not a program\": the tool ended with exit "
                         "code 126: a program that the script runs could not be run"},
                        {{"out/a.copy", "a"}}},
        // The job waits for what its script left running, and says why on stderr.
        TBatchFilesCase{"AScriptThatLeavesAProcessRunning",
                        {{"a.txt", "a"}, {"out/", ""}},
                        {"Late"},
                        "out",
                        {"a.txt"},
                        0,
                        {"Korvex: @/a.txt, profile \"Late\": The script has ended; the job goes "
                         "on until the processes it started have ended."},
                        {{"out/a.late", "late"}}},
        TBatchFilesCase{"AFailingTool",
                        {{"a.txt", "a"}, {"out/", ""}},
                        {"Broken", "Copy"},
                        "out",
                        {"a.txt"},
                        1,
                        {"Korvex: @/a.txt, profile \"Broken\": the tool ended with exit code 3"},
                        {{"out/a.copy", "a"}}}),
    [](const ::testing::TestParamInfo<TBatchFilesCase>& info) {
        return std::string(info.param.name);
    });

// Only the batch's own results are kept: a later batch overwrites them as the profiles ask.
TEST(BatchFiles, ALaterBatchOverwritesTheResultsOfAnEarlierOne) {
    BundleCopy bundle;
    bundle.AddProfileFile("test.xml", Profiles);
    const fs::path work = bundle.Work();
    fs::create_directories(work / "out");
    for (const char* content : {"first", "second"}) {
        std::ofstream(work / "a.txt", std::ios::binary) << content;
        const auto run =
            bundle.Run({"-l", "en", "-p", R"({"Selected":["Copy"]})", "-o", (work / "out").string(),
                        "-s", "-r", "-x", (work / "a.txt").string()},
                       60000);
        ASSERT_TRUE(run.finished) << run.output;
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(ToldLines(run.output), std::vector<std::string>{}) << run.output;
        EXPECT_EQ(testsupport::readFile(work / "out" / "a.copy"), content);
    }
}

} // namespace
