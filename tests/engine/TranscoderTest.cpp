/*
 * Tests of TTranscoder, which runs a profile's shell script on one source file and reports through
 * a callback. Each test registers profiles in the fixture and calls Transcode. It checks the
 * return value (0 done, 1 script failed, -1 refused), the expanded result names, the log and
 * progress the callback received, and the TJobReport fields. A script that only touches a marker
 * file shows whether anything ran. Every job's script is written under a per-test TMPDIR, and most
 * tests end by checking that this folder is empty again.
 */
#include "engine/Transcoder.h"
#include "OtherUser.h"
#include "TempDir.h"
#include "appstrings/Appstrings.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Keeps every progress value and all output text the job runner hands to the callback, so tests
// can compare them whole.
class JobRecorder : public TTranscoderCallBack {
public:
    bool ReportProgress(int percent) override {
        percents.push_back(percent);
        // Returning false refuses further progress: with stopAt 10, a report of 10 returns false,
        // while 9 returns true. With the default -1, every report returns true.
        return !(stopAt >= 0 && percent >= stopAt);
    }
    void ReportOutput(std::string text) override { log += text; }

    std::vector<int> percents;
    std::string log;
    // Negative means never refuse; a test sets a percent to make the runner stop the job.
    int stopAt = -1;
};

// Every test gets a private temporary folder, where the job runner puts its scripts.
class TranscoderTest : public ::testing::Test {
protected:
    // Log texts compared below come from Appstrings, so the table is filled once for the suite
    // unless something already filled it.
    static void SetUpTestSuite() {
        if (Appstrings.Count() == 0)
            FillAppStrings();
    }
    // Pointing TMPDIR at this test's own folder keeps script files of different tests apart and
    // lets tempEntries see exactly what one job left.
    void SetUp() override {
        setenv("TMPDIR", temp.str().c_str(), 1);
        transcoder.CallBack = &recorder;
    }
    void TearDown() override { unsetenv("TMPDIR"); }

    // Each call appends a new profile and returns the index Transcode needs, so tests that add one
    // per case get a growing index. The default pattern names one result, the source's name with
    // ".out" in the output folder.
    int addProfile(const std::string& script,
                   std::vector<std::string> results = {"{OP}/{IN}.out"}) {
        auto* profile = new TKXProfile;
        profile->Titles.Add(new TKXPLocalizedString{"EN", "Test"});
        profile->Script = script;
        profile->ResultFileNames = std::move(results);
        return transcoder.Profiles->Add(profile);
    }
    // Transcode fills results only on some outcomes; the fixture's "untouched" value shows when it
    // did not.
    int run(int index) { return transcoder.Transcode(input, out.str(), index, results); }
    // Names only, in directory order, so tests either expect none or just count them.
    std::vector<std::string> tempEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(temp.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    testsupport::TempDir temp;
    testsupport::TempDir out;
    testsupport::TempDir media;
    // Built from media, which is declared before it, so the folder exists when this initializer
    // runs. The space in "in put.mp4" shows up in every expanded name that includes {IN}.
    const std::string input = media.write("in put.mp4", "clip").string();
    TTranscoder transcoder;
    JobRecorder recorder;
    std::vector<std::string> results{"untouched"};
};

// Only index 0 exists, so both -1 and 1 are out of range: nothing is logged, results keep their
// value and no script file is made.
TEST_F(TranscoderTest, BadProfileIndexChangesNothing) {
    addProfile("exit 0\n");
    for (int index : {-1, 1}) {
        EXPECT_EQ(run(index), -1);
        EXPECT_EQ(results, std::vector<std::string>{"untouched"});
    }
    EXPECT_TRUE(recorder.log.empty());
    EXPECT_TRUE(tempEntries().empty());
}

// With an empty script the file holds just the "#!/bin/sh" header. The log shows the script block
// followed by a line of 80 dashes. {IN} is the name without its extension ("in put"), {OP} the
// output folder and {IP} the source's folder.
TEST_F(TranscoderTest, EmptyScriptRunsTheHeaderAloneAndLogsTheBlock) {
    const int index = addProfile("", {"{OP}/{IN}.a", "{IP}/{IN}.b"});
    EXPECT_EQ(run(index), 0);
    EXPECT_EQ(results,
              (std::vector<std::string>{out.str() + "/in put.a", media.str() + "/in put.b"}));
    EXPECT_EQ(recorder.log, "\nСкрипт: \n#!/bin/sh\n\n" + std::string(80, '-') + "\n");
    EXPECT_TRUE(tempEntries().empty());
}

// "$0" is the script's own path, so stat reports the file's mode while it runs. The printf proves
// {I} became the full source path and {OP} the output folder before the script was written.
TEST_F(TranscoderTest, ScriptIsPrivateAndCarriesTheExpandedTemplate) {
    const int index = addProfile("stat -c 'mode %a' \"$0\"\nprintf '[%s]' \"{I}\" \"{OP}\"\n");
    EXPECT_EQ(run(index), 0);
    EXPECT_NE(recorder.log.find("mode 600"), std::string::npos) << recorder.log;
    EXPECT_NE(recorder.log.find("[" + input + "][" + out.str() + "]"), std::string::npos);
    EXPECT_NE(recorder.log.find("#!/bin/sh\nstat -c"), std::string::npos);
    EXPECT_TRUE(tempEntries().empty());
}

// Names are expanded in order, and the one equal to the source ends the list. results holds
// "first" and the source, but never "{OP}/never". The script is not run, and the log holds only
// the error line.
TEST_F(TranscoderTest, ResultNameEqualToTheSourceStopsTheJob) {
    const std::string marker = out.str() + "/ran";
    const int index = addProfile("touch '" + marker + "'\n", {"{OP}/first", "{I}", "{OP}/never"});
    EXPECT_EQ(run(index), -1);
    EXPECT_EQ(results, (std::vector<std::string>{out.str() + "/first", input}));
    EXPECT_EQ(recorder.log, "\nОшибка! Имена исходного и конечного файлов совпадают\n");
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_TRUE(tempEntries().empty());
}

// Makes a folder current for the life of the object.
class CurrentFolder {
public:
    // Remembers the folder current at construction and restores it in the destructor. Copies are
    // deleted so the restore happens exactly once.
    explicit CurrentFolder(const fs::path& folder) : old_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~CurrentFolder() { fs::current_path(old_); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    fs::path old_;
};

TEST_F(TranscoderTest, EverySpellingThatReachesTheSourceStopsTheJob) {
    const std::string media = out.str() + "/media";
    const std::string source = out.write("media/clip.mp4", "original").string();
    // "linked" reaches media through a directory link, so out/linked/clip.mp4 is the source under
    // another path.
    fs::create_directory_symlink(media, out.path() / "linked");
    fs::create_symlink(source, media + "/alias.mp4");
    // A hard link shares the source's file, unlike the symbolic alias above, which only points to
    // its path.
    fs::create_hard_link(source, media + "/hard.mp4");
    fs::create_directory(out.path() / "other");
    // Makes relative spellings such as "media" and "media/clip.mp4" resolve inside out.
    const CurrentFolder current(out.path());
    const std::string marker = out.str() + "/ran";

    struct Case {
        std::string input;
        std::string outputFolder;
        const char* pattern;
        int result;
    };
    const Case cases[] = {
        {source, media + "//", "{OP}/{IN}.{IE}", -1},
        {source, media + "/.", "{OP}/{IN}.{IE}", -1},
        {source, out.str() + "/linked", "{OP}/{IN}.{IE}", -1},
        {source, "media", "{OP}/{IN}.{IE}", -1},
        {source, "./other/../media/", "{OP}/{IN}.{IE}", -1},
        {"media/clip.mp4", media, "{OP}/{IN}.{IE}", -1},
        {source, media, "{OP}/alias.mp4", -1},
        {source, media, "{OP}/hard.mp4", -1},
        // Other files, even of the same name or in the same folder, are no reason to refuse.
        {source, out.str() + "/other", "{OP}/{IN}.{IE}", 0},
        {source, "linked", "{OP}/{IN}.mkv", 0},
    };
    // Every case registers a fresh profile and clears the log, so the refusal text and the marker
    // belong to that case alone.
    for (const Case& c : cases) {
        recorder.log.clear();
        const int index = addProfile("touch '" + marker + "'\n", {c.pattern});
        EXPECT_EQ(transcoder.Transcode(c.input, c.outputFolder, index, results), c.result)
            << c.input << " into " << c.outputFolder << " as " << c.pattern;
        const bool refused = c.result == -1;
        EXPECT_EQ(recorder.log.find("совпадают") != std::string::npos, refused) << recorder.log;
        EXPECT_EQ(fs::exists(marker), !refused) << c.outputFolder;
        fs::remove(marker);
        // Whether refused or run, the source's content must stay "original"; none of these
        // spellings may lead to it being written.
        EXPECT_EQ(testsupport::readFile(source), "original");
    }
    EXPECT_TRUE(tempEntries().empty());
}

// The other sources of a batch are as safe as the job's own, whatever their names and through
// whichever folder they are reached.
TEST_F(TranscoderTest, AResultThatIsAnotherSourceOfTheBatchStopsTheJob) {
    const std::string media = out.str() + "/media";
    fs::create_directories(media);
    fs::create_directory_symlink(media, out.path() / "linked");
    fs::create_directory(out.path() / "other");
    const std::string marker = out.str() + "/ran";

    struct Case {
        const char* inputFolder;
        const char* outputFolder;
        // Each entry gets the current name inserted before its last dot, as the loop below does.
        std::vector<std::string> listed; // the batch's sources: folder, then the extension
        const char* pattern;
        int result;
    };
    const Case cases[] = {
        {"media", "media", {"media/.mp4", "media/.mkv"}, "{OP}/{IN}.mkv", -1},
        {"linked", "linked", {"linked/.mp4", "media/.mkv"}, "{OP}/{IN}.mkv", -1},
        {"media", "media", {"media/.mp4", "linked/.mkv"}, "{OP}/{IN}.mkv", -1},
        {"media", "linked/", {"media/.mp4", "other/../linked//./.mkv"}, "{OP}/{IN}.mkv", -1},
        // A listed source that does not exist (yet): the same name in the same real folder.
        {"linked", "linked", {"media/.mp4", "media/.webm"}, "{OP}/{IN}.webm", -1},
        // Results that are no source of the batch.
        {"media", "media", {"media/.mp4", "media/.mkv"}, "{OP}/{IN}.avi", 0},
        {"media", "other", {"media/.mp4", "media/.mkv"}, "{OP}/{IN}.mkv", 0},
    };
    // Names with spaces, quotes, shell and placeholder characters, a line break and a leading
    // dash. Every case must come out the same for each of them.
    const std::string names[] = {"clip",       "two  words",  "it's \"both\"",
                                 "$HOME `id`", "line\nbreak", "-leading",
                                 "{IE}",       "{I}{IN}",     "{OP}{TP}"};
    for (const std::string& name : names) {
        // The real files always live in media; cases reach them through media, linked or longer
        // spellings of the same folder.
        const std::string mp4 = out.write("media/" + name + ".mp4", "mp4").string();
        const std::string mkv = out.write("media/" + name + ".mkv", "mkv").string();
        for (const Case& c : cases) {
            recorder.log.clear();
            TBatchFiles batch;
            for (const std::string& listed : c.listed) {
                // rfind picks the extension's dot, not an earlier one in the path.
                // "other/../linked//./.mkv" with name "clip" becomes
                // "other/../linked//./clip.mkv".
                const size_t dot = listed.rfind('.');
                batch.sources.Add(out.str() + "/" + listed.substr(0, dot) + name +
                                  listed.substr(dot));
            }
            // With inputFolder "linked" this is the same file as media/<name>.mp4, reached through
            // the directory link.
            const std::string input = out.str() + "/" + c.inputFolder + "/" + name + ".mp4";
            const int index = addProfile("touch '" + marker + "'\n", {c.pattern});
            TJobReport report;
            EXPECT_EQ(transcoder.Transcode(input, out.str() + "/" + c.outputFolder, index, results,
                                           batch, report),
                      c.result)
                << name << " into " << c.outputFolder << " as " << c.pattern;
            const bool refused = c.result == -1;
            // The whole log must equal the one error line, so no script block was logged before
            // the refusal.
            EXPECT_EQ(recorder.log == "\nОшибка! Имена исходного и конечного файлов совпадают\n",
                      refused)
                << recorder.log;
            EXPECT_EQ(fs::exists(marker), !refused) << name << " " << c.pattern;
            fs::remove(marker);
            EXPECT_EQ(testsupport::readFile(mp4), "mp4");
            EXPECT_EQ(testsupport::readFile(mkv), "mkv");
        }
    }
    EXPECT_TRUE(tempEntries().empty());
}

// A result that an earlier job of the batch made is kept as a source is, whichever spelling
// reaches it; the log names it as the batch does.
TEST_F(TranscoderTest, AResultOfAnEarlierJobOfTheBatchStopsTheJob) {
    // The earlier result sits in media as clip.mkv, and the source lives elsewhere. {OP}/{IN}.mkv
    // into media therefore produces exactly the earlier result's name.
    const std::string media = out.str() + "/media";
    const std::string earlier = out.write("media/clip.mkv", "earlier").string();
    const std::string elsewhere = out.write("elsewhere/clip.mp4", "clip").string();
    fs::create_directory_symlink(media, out.path() / "linked");
    const std::string text = Appstrings.Strings(TAppText::EarlierResultError);
    // A fixed "Made before: %s" makes the log predictable. The original text is put back at the
    // end, which the non-aborting EXPECT checks always let the test reach.
    Appstrings.Replace(static_cast<int>(TAppText::EarlierResultError), "Made before: %s");
    const std::string marker = out.str() + "/ran";
    struct Case {
        std::string outputFolder;
        const char* pattern;
        int result;
    };
    const Case cases[] = {
        {media, "{OP}/{IN}.mkv", -1},
        {out.str() + "/linked/", "{OP}/{IN}.mkv", -1},
        {media, "{OP}/{IN}.mp4", 0},
    };
    for (const Case& c : cases) {
        recorder.log.clear();
        TBatchFiles batch;
        batch.sources.Add(elsewhere);
        batch.results.Add(earlier);
        const int index = addProfile("touch '" + marker + "'\n", {c.pattern});
        TJobReport report;
        EXPECT_EQ(transcoder.Transcode(elsewhere, c.outputFolder, index, results, batch, report),
                  c.result)
            << c.outputFolder;
        const bool refused = c.result == -1;
        EXPECT_EQ(recorder.log == "\nMade before: " + earlier + "\n", refused) << recorder.log;
        // On refusal the report names the earlier result as the batch listed it and, as result,
        // the last name expanded, the one that matched.
        EXPECT_EQ(report.failure, refused ? TJobFailure::ResultOfEarlierJob : TJobFailure::None);
        EXPECT_EQ(report.other, refused ? earlier : "");
        EXPECT_EQ(report.result, refused ? results.back() : "");
        EXPECT_EQ(fs::exists(marker), !refused);
        fs::remove(marker);
        EXPECT_EQ(testsupport::readFile(earlier), "earlier");
    }
    Appstrings.Replace(static_cast<int>(TAppText::EarlierResultError), text);
    EXPECT_TRUE(tempEntries().empty());
}

// What the job runner says about a job that did not succeed: enough to tell the user why.
TEST_F(TranscoderTest, TheReportSaysWhyAJobDidNotSucceed) {
    // Every case lists both the source and listed.mkv as batch sources. An error preset to "old"
    // must come back empty, so each call clears it.
    const std::string source = out.write("clip.mp4", "clip").string();
    const std::string listed = out.write("listed.mkv", "listed").string();
    struct Case {
        const char* name;
        std::string input;
        std::string script;
        std::string pattern;
        int result;
        TJobFailure failure;
        std::uint32_t exitCode;
        std::string other;
    };
    const Case cases[] = {
        {"done", source, "true\n", "{OP}/{IN}.out", 0, TJobFailure::None, 0, ""},
        {"exit code", source, "exit 7\n", "{OP}/{IN}.out", 1, TJobFailure::ExitCode, 7, ""},
        {"the source", source, "true\n", "{IP}/{IN}.{IE}", -1, TJobFailure::ResultIsSource, 0,
         source},
        {"a listed source", source, "true\n", "{IP}/listed.mkv", -1,
         TJobFailure::ResultIsListedSource, 0, listed},
    };
    for (const Case& c : cases) {
        TBatchFiles batch;
        batch.sources.Add(source);
        batch.sources.Add(listed);
        TJobReport report;
        report.error = "old";
        const int index = addProfile(c.script, {c.pattern});
        EXPECT_EQ(transcoder.Transcode(c.input, out.str(), index, results, batch, report), c.result)
            << c.name;
        EXPECT_EQ(report.failure, c.failure) << c.name;
        EXPECT_EQ(report.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(report.other, c.other) << c.name;
        EXPECT_EQ(report.error, "") << c.name;
    }
    TJobReport report;
    // Index 99 is past every profile added above, so the refusal is for a missing profile.
    EXPECT_EQ(transcoder.Transcode(source, out.str(), 99, results, TBatchFiles(), report), -1);
    EXPECT_EQ(report.failure, TJobFailure::NoProfile);
    // Index 0 is a valid profile here, so the failure comes from the missing temp folder. The
    // error text then names that folder with the system's message.
    setenv("TMPDIR", (temp.str() + "/missing").c_str(), 1);
    EXPECT_EQ(transcoder.Transcode(source, out.str(), 0, results, TBatchFiles(), report), -1);
    EXPECT_EQ(report.failure, TJobFailure::NoScriptFile);
    EXPECT_EQ(report.error, temp.str() + "/missing: No such file or directory");
}

// The script, the log and the tool's arguments are UTF-8 text: a path with other bytes is
// refused before anything runs, whether the file's name, a folder above it or the output folder
// holds them.
TEST_F(TranscoderTest, APathThatIsNotUtf8IsRefusedBeforeItsScriptRuns) {
    // The bytes \xFF\xFE are not valid UTF-8, so any path through this folder fails the check.
    const std::string bad = out.str() + "/bad\xFF\xFEname";
    fs::create_directories(bad);
    const std::string good = out.write("clip.mp4", "clip").string();
    const std::string badName = out.write("bad\xFFname.mp4", "clip").string();
    const std::string inBadFolder = out.write("bad\xFF\xFEname/clip.mp4", "clip").string();
    // A name that Qt's decoding already mangled is valid UTF-8 and no refusal of this kind.
    const std::string replaced = out.write("bad\xEF\xBF\xBDname.mp4", "clip").string();
    const std::string marker = out.str() + "/ran";
    struct Case {
        std::string source;
        std::string folder;
        int result;
        TJobFailure failure;
        std::string other;
    };
    const Case cases[] = {
        {badName, out.str(), -1, TJobFailure::SourceNotUtf8, ""},
        {inBadFolder, out.str(), -1, TJobFailure::SourceNotUtf8, ""},
        {good, bad, -1, TJobFailure::OutputFolderNotUtf8, bad},
        {badName, bad, -1, TJobFailure::SourceNotUtf8, ""},
        {replaced, out.str(), 0, TJobFailure::None, ""},
    };
    // One profile serves all cases; only source and folder change.
    const int index = addProfile("touch '" + marker + "'\n");
    for (const Case& c : cases) {
        recorder.log.clear();
        TJobReport report;
        // When both the source and the folder are bad, the source is reported (SourceNotUtf8 with
        // no other path), as the fourth case expects.
        EXPECT_EQ(transcoder.Transcode(c.source, c.folder, index, results, TBatchFiles(), report),
                  c.result)
            << c.source;
        EXPECT_EQ(report.failure, c.failure) << c.source;
        EXPECT_EQ(report.other, c.other) << c.source;
        EXPECT_EQ(fs::exists(marker), c.result == 0) << c.source;
        // A refused job logs nothing, not even its script block, so refusal happens before the
        // script text is produced.
        EXPECT_EQ(recorder.log.empty(), c.result != 0) << c.source;
        fs::remove(marker);
    }
    EXPECT_TRUE(tempEntries().empty());
}

// The tool opens a result name for writing and follows a link, into whatever file it points
// to: a link under a result's name is refused before anything runs, whatever it leads to.
TEST_F(TranscoderTest, AResultNameThatIsALinkIsRefusedBeforeItsScriptRuns) {
    // keep is the file a followed link would overwrite; alias is a relative link to it, so the
    // "link to a file" case is a chain of two links.
    const std::string keep = media.write("music/keep.mkv", "keep").string();
    fs::create_directory(out.path() / "folder");
    fs::create_symlink("../music/keep.mkv", media.path() / "music" / "alias.mkv");
    struct Case {
        const char* name;
        // Relative targets such as "folder" and "in put.mkv" are resolved from the link's own
        // folder, out.
        std::string target; // empty for a plain file under the result's name
        int result;
    };
    const Case cases[] = {
        {"a file outside", keep, -1},
        {"a file by a relative name", media.str() + "/music/../music/keep.mkv", -1},
        {"a link to a file", media.str() + "/music/alias.mkv", -1},
        {"a folder", media.str() + "/music", -1},
        {"a folder of its own folder", "folder", -1},
        {"nothing", out.str() + "/gone.mkv", -1},
        {"itself", "in put.mkv", -1},
        {"a file of the output folder, overwritten as before", "", 0},
    };
    // The second result name, where each case puts either a link or a plain file.
    const std::string result = out.str() + "/in put.mkv";
    const std::string marker = out.str() + "/ran";
    // The script writes "new" through the .mkv name and then touches the marker, so a run is
    // visible in both places.
    const int index = addProfile("printf new > \"{OP}/{IN}.mkv\"\ntouch '" + marker + "'\n",
                                 {"{OP}/{IN}.txt", "{OP}/{IN}.mkv"});
    for (const Case& c : cases) {
        recorder.log.clear();
        if (c.target.empty())
            out.write("in put.mkv", "old");
        else
            fs::create_symlink(c.target, result);
        TJobReport report;
        EXPECT_EQ(transcoder.Transcode(input, out.str(), index, results, TBatchFiles(), report),
                  c.result)
            << c.name;
        const bool refused = c.result == -1;
        EXPECT_EQ(report.failure, refused ? TJobFailure::ResultIsLink : TJobFailure::None)
            << c.name;
        EXPECT_EQ(report.result, refused ? result : "") << c.name;
        // other carries the link's target text exactly as created, and is empty when the name is a
        // plain file.
        EXPECT_EQ(report.other, c.target) << c.name;
        // Unlike the other refusals, both names are expanded and handed back even when the job is
        // refused.
        EXPECT_EQ(results, (std::vector<std::string>{out.str() + "/in put.txt", result})) << c.name;
        EXPECT_EQ(fs::exists(marker), !refused) << c.name;
        EXPECT_EQ(recorder.log.empty(), refused) << c.name << recorder.log;
        if (refused) {
            // A refused link stays as it was, pointing to the same target text.
            EXPECT_EQ(fs::read_symlink(result), c.target) << c.name;
        } else {
            EXPECT_EQ(testsupport::readFile(result), "new") << c.name;
        }
        EXPECT_EQ(testsupport::readFile(keep), "keep") << c.name;
        fs::remove(result);
        fs::remove(marker);
    }
    // The links to a folder and to a missing file must not have caused anything to be made through
    // them.
    EXPECT_TRUE(fs::is_empty(out.path() / "folder"));
    EXPECT_FALSE(fs::exists(out.path() / "gone.mkv"));
    EXPECT_TRUE(tempEntries().empty());
}

// A job that cannot work is refused before anything is made for it, with what stands in its way:
// a source that is no regular file to read, an output folder that is no folder to write into.
TEST_F(TranscoderTest, AJobWithoutAFileToReadOrAFolderToWriteIsRefused) {
    // The FIFO, the link to the input and the link to out give cases a source that is no regular
    // file and links that must be followed.
    const std::string file = out.write("file.txt", "file").string();
    const std::string fifo = media.str() + "/pipe.mp4";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(input, media.path() / "linked.mp4");
    fs::create_directory_symlink(out.path(), media.path() / "out");
    const std::string marker = out.str() + "/ran";
    struct Case {
        const char* name;
        std::string source;
        TOutputFolder folder;
        int result;
        TJobFailure failure;
        std::string other;
    };
    // Source problems leave other empty, while output folder problems name the folder as the check
    // saw it.
    const Case cases[] = {
        {"a source that does not exist", media.str() + "/gone.mp4", out.str(), -1,
         TJobFailure::SourceMissing, ""},
        {"a source below a file", file + "/in.mp4", out.str(), -1, TJobFailure::SourceMissing, ""},
        {"a folder for a source", media.str(), out.str(), -1, TJobFailure::SourceIsFolder, ""},
        {"a FIFO for a source", fifo, out.str(), -1, TJobFailure::SourceNotAFile, ""},
        {"a folder that does not exist", input, out.str() + "/gone", -1,
         TJobFailure::OutputFolderMissing, out.str() + "/gone"},
        {"a file for a folder", input, file, -1, TJobFailure::OutputFolderNotAFolder, file},
        {"a folder below a file", input, file + "/out", -1, TJobFailure::OutputFolderNotAFolder,
         file + "/out"},
        // The folder as {OP} names it: its fixed folders inserted.
        {"a fixed folder's missing folder", input, "{WT}/gone", -1,
         TJobFailure::OutputFolderMissing, temp.str() + "/gone"},
        // Both checked, the source first.
        {"neither", media.str() + "/gone.mp4", file, -1, TJobFailure::SourceMissing, ""},
        // Links lead to what they point to.
        {"a link to a source", media.str() + "/linked.mp4", out.str(), 0, TJobFailure::None, ""},
        {"a link to a folder", input, media.str() + "/out/", 0, TJobFailure::None, ""},
        {"a fixed folder", input, "{WT}", 0, TJobFailure::None, ""},
        {"beside the source", input, TOutputFolder::BesideSource(input), 0, TJobFailure::None, ""},
    };
    const int index = addProfile("touch '" + marker + "'\n", {"{OP}/{IN}.out"});
    for (const Case& c : cases) {
        recorder.log.clear();
        // Successful cases overwrite results with the names they made, so each case starts from
        // "untouched" to show that refusals leave it alone.
        results = {"untouched"};
        TJobReport report;
        EXPECT_EQ(transcoder.Transcode(c.source, c.folder, index, results, TBatchFiles(), report),
                  c.result)
            << c.name;
        EXPECT_EQ(report.failure, c.failure) << c.name;
        EXPECT_EQ(report.other, c.other) << c.name;
        EXPECT_EQ(report.error, "") << c.name;
        const bool refused = c.result == -1;
        EXPECT_EQ(fs::exists(marker), !refused) << c.name;
        EXPECT_EQ(recorder.log.empty(), refused) << c.name;
        if (refused) {
            EXPECT_EQ(results, std::vector<std::string>{"untouched"}) << c.name;
        }
        fs::remove(marker);
        // Clears the results a successful job made; for a refusal this loop only sees the
        // "untouched" placeholder.
        for (const std::string& made : results)
            fs::remove(made);
    }
    EXPECT_TRUE(tempEntries().empty());
}

// Whether a source can be read and a folder written is what the job's own user may do there:
// root may write into a folder without write permission and look into one without search
// permission, anyone else may not, so the refusals are tried by a user without root's rights.
TEST_F(TranscoderTest, WhatTheUserCannotReachOrWriteIsRefused) {
    const std::string readOnly = out.str() + "/read-only";
    fs::create_directory(readOnly);
    const std::string locked = out.write("locked/clip.mp4", "clip").string();
    // Other users need search and read access to these folders and to the input, so only the two
    // prepared obstacles stand in their way.
    fs::permissions(out.path(), fs::perms(0755));
    fs::permissions(media.path(), fs::perms(0755));
    fs::permissions(input, fs::perms(0644));
    const std::string marker = out.str() + "/ran";
    const int index = addProfile("touch '" + marker + "'\n");
    struct Case {
        std::string source;
        std::string folder;
        TJobFailure failure;
        std::string other;
    };
    const Case cases[] = {
        {input, readOnly, TJobFailure::OutputFolderNotWritable, readOnly},
        {locked, out.str(), TJobFailure::SourceUnreachable, ""},
    };
    // Returns how many cases were not refused as expected. The count is all RunAsUser hands back
    // here, so each mismatch is printed to stderr instead.
    const auto refusals = [&] {
        int wrong = 0;
        for (const Case& c : cases) {
            TJobReport report;
            const int result =
                transcoder.Transcode(c.source, c.folder, index, results, TBatchFiles(), report);
            // Each refusal must come with the system's "Permission denied" text and the expected
            // failure kind.
            if (result != -1 || report.failure != c.failure || report.other != c.other ||
                report.error != "Permission denied") {
                std::fprintf(stderr, "%s into %s: result %d, failure %d, %s: %s\n",
                             c.source.c_str(), c.folder.c_str(), result,
                             static_cast<int>(report.failure), report.other.c_str(),
                             report.error.c_str());
                ++wrong;
            }
        }
        return wrong;
    };
    const auto other = testsupport::FindOtherUser();
    if (other) {
        // With readOnly owned by the other user, mode 0555 removes its owner's write permission
        // rather than just a group or other bit.
        ASSERT_EQ(::chown(readOnly.c_str(), other->uid, other->gid), 0);
    }
    ASSERT_EQ(::chmod(readOnly.c_str(), 0555), 0);
    // Mode 0 removes search permission, so clip.mp4 inside cannot be reached by a user without
    // root's rights.
    ASSERT_EQ(::chmod((out.path() / "locked").c_str(), 0), 0);
    if (other) {
        const int failures = testsupport::RunAsUser(*other, refusals);
        // Skips only when the switch itself failed; any other count is a real result.
        if (failures == testsupport::SwitchFailed)
            GTEST_SKIP() << "this process cannot become another user";
        EXPECT_EQ(failures, 0);
        // Root itself can do both, and so its jobs run.
        for (const Case& c : cases) {
            TJobReport report;
            EXPECT_EQ(
                transcoder.Transcode(c.source, c.folder, index, results, TBatchFiles(), report), 0)
                << c.source;
            EXPECT_TRUE(fs::exists(marker));
            fs::remove(marker);
        }
    } else {
        // No other user was found, so the cases are tried as the current user, which must be
        // refused.
        EXPECT_EQ(refusals(), 0);
        EXPECT_FALSE(fs::exists(marker));
    }
    // Gives the owner back access to locked, so its contents can be removed with the rest of out.
    ASSERT_EQ(::chmod((out.path() / "locked").c_str(), 0700), 0);
    // Neither the refused jobs nor root's runs write a result into readOnly; the script only
    // touches the marker.
    EXPECT_TRUE(fs::is_empty(readOnly));
    EXPECT_TRUE(tempEntries().empty());
}

TEST_F(TranscoderTest, ExitCodesMapToResults) {
    struct Case {
        const char* script;
        int result;
    };
    // Only the script's final status counts. A script ended by a signal, or one whose last command
    // cannot be found, maps to 1 like a nonzero exit.
    const Case cases[] = {
        {"true\n", 0},
        {"false\ntrue\n", 0}, // the last command decides
        {"true\nexit 7\n", 1},
        {"kill -SEGV $$\n", 1}, // an interpreter ended by a signal has failed
        {"/nonexistent/tool\n", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(addProfile(c.script)), c.result) << c.script;
    EXPECT_TRUE(tempEntries().empty());
}

TEST_F(TranscoderTest, LeftoverScriptIsSkippedAndKept) {
    // A regular file already holds the first script name, and a link whose target does not exist
    // holds the second.
    temp.write("KXScript0.sh", "leftover");
    fs::create_symlink(out.path() / "target", temp.path() / "KXScript1.sh");
    // On its own, MakeScriptFileName passes over the regular file but still offers the link's
    // name.
    EXPECT_EQ(transcoder.MakeScriptFileName(), temp.str() + "/KXScript1.sh");
    const int index = addProfile("echo \"running $0\"\n");
    EXPECT_EQ(run(index), 0);
    // The job's script actually ran as KXScript2.sh, so writing the script passes over the name
    // the link holds.
    EXPECT_NE(recorder.log.find("running " + temp.str() + "/KXScript2.sh"), std::string::npos);
    EXPECT_EQ(testsupport::readFile(temp.path() / "KXScript0.sh"), "leftover");
    EXPECT_FALSE(fs::exists(out.path() / "target")); // a planted link is never followed
    // Only the leftover file and the planted link remain; the job's own script was removed.
    EXPECT_EQ(tempEntries().size(), 2u);
}

TEST_F(TranscoderTest, UnwritableTempFolderFailsWithoutLog) {
    setenv("TMPDIR", (temp.str() + "/missing").c_str(), 1);
    // Without a folder for the script nothing runs: -1, no log, results unchanged.
    EXPECT_EQ(run(addProfile("true\n")), -1);
    EXPECT_EQ(results, std::vector<std::string>{"untouched"});
    EXPECT_TRUE(recorder.log.empty());
}

TEST_F(TranscoderTest, WithoutCallbackTheJobRunsSilently) {
    // With no callback there is nowhere for output or progress to go, yet the job still runs to
    // the marker.
    transcoder.CallBack = nullptr;
    const std::string marker = out.str() + "/ran";
    EXPECT_EQ(run(addProfile("echo noise\ntouch '" + marker + "'\n")), 0);
    EXPECT_TRUE(fs::exists(marker));
}

TEST_F(TranscoderTest, ProgressBecomesRoundedUnclampedPercents) {
    // With a duration of 10 s, 0.05 s is 0.5 % and rounds to 1, and 0.04 s is 0.4 % and rounds to
    // 0. 5 s gives 50 and 15 s gives 150 without clamping. Times before the duration, "N/A" and
    // the negative time produce no report.
    const int index = addProfile("printf 'time=1.00\\n'\n" // before any duration: ignored
                                 "printf '  Duration: 00:00:10.00, start\\n'\n"
                                 "printf 'frame= 1 time=00:00:00.05\\r'\n"
                                 "printf 'frame= 2 time=00:00:00.04\\r'\n"
                                 "printf 'frame= 3 time=N/A\\r'\n"
                                 "printf 'frame= 4 time=00:00:05.00\\r'\n"
                                 "printf 'time=-1.50\\r'\n"
                                 "printf 'time=00:00:15.00\\r\\n'\n");
    EXPECT_EQ(run(index), 0);
    EXPECT_EQ(recorder.percents, (std::vector<int>{1, 0, 50, 150}));
}

TEST_F(TranscoderTest, RefusedProgressStopsTheJobWithSuccess) {
    recorder.stopAt = 10;
    const std::string marker = out.str() + "/later";
    // The duration is 10 s and the first time 1 s, so the first report is 10. That meets stopAt,
    // so the job is stopped during the sleep and never touches the marker.
    const int index = addProfile("printf 'Duration: 00:00:10.00\\ntime=00:00:01.00\\r'\n"
                                 "sleep 30\ntouch '" +
                                 marker + "'\n");
    // A stop asked for by the callback counts as success, not as a failed script.
    EXPECT_EQ(run(index), 0);
    EXPECT_EQ(recorder.percents, std::vector<int>{10});
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_TRUE(tempEntries().empty());
}

} // namespace
