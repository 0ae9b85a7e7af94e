// The batch on its worker thread with a fake job runner: what it reads, the jobs it runs, the
// messages it posts, the results it records and the questions it asks.
#include "app/BatchWorker.h"

#include "CapturedStderr.h"
#include "TempDir.h"
#include "app/BatchSink.h"
#include "app/BatchSource.h"
#include "app/BatchTranscoder.h"
#include "app/ReadyFiles.h"
#include "appstrings/Appstrings.h"
#include "engine/KXProfile.h"
#include "settings/Parameters.h"
#include "ui/Messages.h"
#include "ui/QtText.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

// Each case names only the fields it sets; the others keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// One row of the profile list as the window shows it.
struct TRowSpec {
    bool Ticked = true;
    int ProfileIndex = 0;
    std::string Caption;
};

// What the fake tool does in one job, by the job's number.
struct TJobScript {
    TTranscodeResult Rc = trDone;
    // The percents it reports, in order.
    std::vector<int> Ticks;
    // The user's cancel after this many reports.
    std::optional<size_t> CancelAfter;
    // The result names it reports, below the test's folder; one that starts with '!' is reported
    // and not made.
    std::vector<std::string> Results;
    std::vector<std::string> Output;
    // Why it did not succeed, as the job runner says.
    TJobReport Report;
};

struct TBatchCase {
    const char* Name;
    std::vector<TRowSpec> Rows;
    std::map<int, TJobProfile> Profiles;
    std::vector<std::string> Sources;
    // The output-folder choice; empty for the sources' own folders.
    std::string Folder;
    bool Hidden = false;
    // Started by the command line, which ends the program after it (-r -x).
    bool CommandLine = false;
    std::vector<std::string> ListedBefore;
    std::map<int, TJobScript> Scripts;
    // The answers to the questions after a failed job, in order.
    std::vector<LRESULT> Answers;

    std::vector<std::string> Jobs;
    std::vector<std::string> Messages;
    std::vector<std::string> Recorded;
    std::vector<std::string> Questions;
    bool Stopped = false;
    std::optional<int> ExitCode;
    // The reason lines of the jobs that did not succeed: in the log window of every batch, and on
    // stderr for one that the command line starts and ends.
    std::vector<std::string> Told;
};

void PrintTo(const TBatchCase& c, std::ostream* out) {
    *out << c.Name;
}

std::string Describe(const TMessage& message) {
    const auto range = [&message](const char* name) {
        const TResultRange r = UnpackResultRange(message);
        return std::string(name) + " " + std::to_string(r.First) + ".." + std::to_string(r.Last);
    };
    switch (message.Msg) {
    case WM_JOB_START: {
        const TJobStart start = UnpackJobStart(message);
        return "start " + std::to_string(start.Job) + " " + std::to_string(start.ProfileRow) + " " +
               std::to_string(start.FileRow);
    }
    case WM_JOB_PROGRESS:
        return "progress " + std::to_string(UnpackJobProgress(message));
    case WM_RESULTS_CHANGED:
        return "changed";
    case WM_SEND_RESULTS:
        return range("send");
    case WM_SHOW_RESULT_FOLDERS:
        return range("folders");
    case WM_PROCESSING_DONE:
        return "done";
    default:
        return "message " + std::to_string(message.Msg);
    }
}

// The window's rows, and the window's side of the reports: it records everything and answers
// the questions from the case's list. The worker calls it on its own thread; the test reads it
// after the end-of-batch message, which the lock orders after every report.
class TFakeWindow final : public TBatchSource, public TBatchSink {
public:
    explicit TFakeWindow(const TBatchCase& batch) : case_(batch) {}

    TProfileRow TickedProfileRow(int row) override {
        for (int r = row; r < static_cast<int>(case_.Rows.size()); ++r) {
            const TRowSpec& spec = case_.Rows[static_cast<size_t>(r)];
            if (spec.Ticked) {
                return {true, r, spec.ProfileIndex, spec.Caption};
            }
        }
        return {};
    }

    TSourceRow SourceRow(int row) override {
        if (row >= static_cast<int>(case_.Sources.size())) {
            return {};
        }
        return {true, case_.Sources[static_cast<size_t>(row)], !case_.Folder.empty(), case_.Folder};
    }

    std::vector<std::string> SourceFiles(int row) override {
        const auto from = std::min(case_.Sources.size(), static_cast<size_t>(row));
        return {case_.Sources.begin() + static_cast<std::ptrdiff_t>(from), case_.Sources.end()};
    }

    void Post(const TMessage& message) override {
        std::lock_guard lock(mutex_);
        Messages.push_back(Describe(message));
        if (message.Msg == WM_PROCESSING_DONE) {
            done_ = true;
            doneChanged_.notify_all();
        }
    }

    LRESULT Send(const TMessage& message) override {
        std::lock_guard lock(mutex_);
        if (message.Msg != WM_JOB_ERROR_PROMPT) {
            Messages.push_back("sent " + Describe(message));
            return 0;
        }
        const TJobErrorPrompt prompt = UnpackJobErrorPrompt(message);
        Questions.push_back(std::string(logShown_ ? "[log shown] " : "") + *prompt.Text + " (" +
                            *prompt.Caption + ")");
        logShown_ = false;
        const size_t asked = Questions.size() - 1;
        return asked < case_.Answers.size() ? case_.Answers[asked] : IDYES;
    }

    void ShowLog() override {
        std::lock_guard lock(mutex_);
        logShown_ = true;
    }

    void AddLine(const std::string& text) override {
        std::lock_guard lock(mutex_);
        Log.push_back("line " + text);
    }

    void AddText(const std::string& text) override {
        std::lock_guard lock(mutex_);
        if (text.empty()) {
            return;
        }
        if (!Log.empty() && Log.back().starts_with("text ")) {
            Log.back() += text;
        } else {
            Log.push_back("text " + text);
        }
    }

    bool WaitForDone() {
        std::unique_lock lock(mutex_);
        return doneChanged_.wait_for(lock, std::chrono::seconds(30), [this] { return done_; });
    }

    std::vector<std::string> Messages;
    std::vector<std::string> Questions;
    std::vector<std::string> Log;

private:
    const TBatchCase& case_;
    std::mutex mutex_;
    std::condition_variable doneChanged_;
    bool done_ = false;
    bool logShown_ = false;
};

// The job runner: it plays each job's script against the batch's callbacks and makes the result
// files it names. Called on the worker thread only, and read by the test after the batch.
class TFakeTranscoder final : public TBatchTranscoder {
public:
    TFakeTranscoder(const TBatchCase& batch, const testsupport::TempDir& dir)
        : case_(batch), dir_(dir) {}

    std::optional<TJobProfile> Profile(int index) const override {
        const auto found = case_.Profiles.find(index);
        if (found == case_.Profiles.end()) {
            return std::nullopt;
        }
        return found->second;
    }

    TTranscodeResult Transcode(const std::string& source, const TOutputFolder& outputFolder,
                               int profileIndex, std::vector<std::string>& results,
                               const TBatchFiles& batch, TJobReport& report) override {
        const int job = static_cast<int>(Jobs.size());
        std::string run =
            source + " -> " + outputFolder.path + " with " + std::to_string(profileIndex);
        // Every source of the list is kept from the job's results, the later ones too.
        for (const std::string& other : case_.Sources) {
            if (!batch.sources.Contains(other)) {
                run += ", " + other + " unprotected";
            }
        }
        // The results that earlier jobs named and the batch keeps from this one.
        for (const std::string& name : named_) {
            if (batch.results.Contains((dir_.path() / name).string())) {
                run += ", keeps " + name;
            }
        }
        const auto found = case_.Scripts.find(job);
        const TJobScript script = found == case_.Scripts.end() ? TJobScript{} : found->second;
        for (const std::string& chunk : script.Output) {
            Batch->ReportOutput(chunk);
        }
        for (size_t i = 0; i < script.Ticks.size(); ++i) {
            if (script.CancelAfter == i) {
                Batch->RequestStop();
            }
            if (!Batch->ReportProgress(script.Ticks[i])) {
                run += ", stopped";
                break;
            }
        }
        for (const std::string& name : script.Results) {
            if (name.starts_with('!')) {
                results.push_back((dir_.path() / name.substr(1)).string());
                named_.push_back(name.substr(1));
            } else {
                results.push_back(dir_.write(name, "x").string());
                named_.push_back(name);
            }
        }
        Jobs.push_back(run);
        report = script.Report;
        return script.Rc;
    }

    TBatchWorker* Batch = nullptr;
    std::vector<std::string> Jobs;

private:
    const TBatchCase& case_;
    const testsupport::TempDir& dir_;
    std::vector<std::string> named_;
};

// Texts that the expectations can spell.
void FillTestTexts() {
    if (Appstrings.Count() == 0) {
        FillAppStrings();
    }
    Appstrings.Replace(static_cast<int>(TAppText::JobHeader), "Job: %s, %s");
    Appstrings.Replace(static_cast<int>(TAppText::JobFailedQuestion), "Failed: %s, %s");
    Appstrings.Replace(static_cast<int>(TAppText::AttentionCaption), "Attention");
}

class BatchWorkerTest : public testing::TestWithParam<TBatchCase> {
protected:
    static void SetUpTestSuite() { FillTestTexts(); }

    void SetUp() override {
        DeclareMainParameters();
        MainParameters->SetValue(HiddenmodeID, int32_t{GetParam().Hidden ? 1 : 0});
        MainParameters->SetValue(RunAtStartID, int32_t{GetParam().CommandLine ? 1 : 0});
        MainParameters->SetValue(ExitAfterID, int32_t{GetParam().CommandLine ? 1 : 0});
        for (const std::string& name : GetParam().ListedBefore) {
            Ready.Add(new TReadyFile{Q(Dir.write(name, "x").string()), 0});
        }
    }

    // The list's entries as name:post-action, the names below the test's folder.
    std::vector<std::string> Listed() const {
        std::vector<std::string> out;
        const QString prefix = Q(Dir.str() + "/");
        for (int i = 0; i < Ready.Count(); ++i) {
            QString name = Ready.Items(i)->FileName;
            name.remove(0, name.startsWith(prefix) ? prefix.size() : 0);
            out.push_back(S(name) + ":" + std::to_string(Ready.Items(i)->PostAction));
        }
        return out;
    }

    testsupport::TempDir Dir;
    TReadyFiles Ready;
};

// The batch's lines on stderr, one for each job that failed.
std::vector<std::string> ToldLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The program's own lines among the log's lines.
std::vector<std::string> LoggedReasons(const std::vector<std::string>& log) {
    std::vector<std::string> lines;
    for (const std::string& entry : log) {
        if (entry.starts_with("line Korvex: ")) {
            lines.push_back(entry.substr(5));
        }
    }
    return lines;
}

TEST_P(BatchWorkerTest, RunsEveryTickedProfileOverEverySource) {
    const TBatchCase& c = GetParam();
    TFakeWindow window(c);
    TFakeTranscoder transcoder(c, Dir);
    TBatchWorker batch(window, window, transcoder, Ready, *MainParameters);
    transcoder.Batch = &batch;

    const testsupport::CapturedStderr told;
    ASSERT_TRUE(batch.Start());
    ASSERT_TRUE(window.WaitForDone());
    batch.Join();
    EXPECT_EQ(ToldLines(told.Text()), c.CommandLine ? c.Told : std::vector<std::string>{});
    EXPECT_EQ(LoggedReasons(window.Log), c.Told);

    EXPECT_EQ(transcoder.Jobs, c.Jobs);
    EXPECT_EQ(window.Messages, c.Messages);
    EXPECT_EQ(Listed(), c.Recorded);
    EXPECT_EQ(window.Questions, c.Questions);
    EXPECT_EQ(batch.StopRequested(), c.Stopped);
    EXPECT_EQ(batch.ExitCode(), c.ExitCode);
}

const std::map<int, TJobProfile> MovieAndMail = {{0, {1, PostActionNone}},
                                                 {2, {1, PostActionEmail}}};

INSTANTIATE_TEST_SUITE_P(
    Batches, BatchWorkerTest,
    testing::Values(
        TBatchCase{.Name = "ProfileAfterProfileIntoTheOutputFolder",
                   .Rows = {{true, 0, "Movie"}, {false, 1, "Audio"}, {true, 2, "Mail"}},
                   .Profiles = MovieAndMail,
                   .Sources = {"/in/a.mov", "/in/b.mov"},
                   .Folder = "/out",
                   .CommandLine = true,
                   .Scripts = {{0, {.Ticks = {50}, .Results = {"a.mp4", "!gone.mp4"}}},
                               {1, {.Results = {"b.mp4"}}},
                               {2, {.Results = {"a.mail"}}},
                               {3, {.Results = {"b.mail"}}}},
                   // A result that the tool did not make is no file to keep.
                   .Jobs = {"/in/a.mov -> /out with 0", "/in/b.mov -> /out with 0, keeps a.mp4",
                            "/in/a.mov -> /out with 2, keeps a.mp4, keeps b.mp4",
                            "/in/b.mov -> /out with 2, keeps a.mp4, keeps b.mp4, keeps a.mail"},
                   .Messages = {"start 0 0 0", "progress 50", "progress 100", "changed",
                                "start 1 0 1", "progress 100", "changed", "start 2 2 0",
                                "progress 100", "changed", "start 3 2 1", "progress 100", "changed",
                                "send 2..3", "folders 0..3", "done"},
                   .Recorded = {"a.mp4:0", "b.mp4:0", "a.mail:1", "b.mail:1"},
                   .ExitCode = 0},
        TBatchCase{
            // A profile that the runner does not know has one pass and no post-action.
            .Name = "UnknownProfileBesideEachSource",
            .Rows = {{true, 7, "Gone"}},
            .Sources = {"/in/x/a.mov", "/in/y/b.mov", "/c.mov"},
            .Scripts = {{0, {.Ticks = {40}, .Results = {"a.mp4"}}}},
            .Jobs = {"/in/x/a.mov -> /in/x with 7", "/in/y/b.mov -> /in/y with 7, keeps a.mp4",
                     "/c.mov -> / with 7, keeps a.mp4"},
            .Messages = {"start 0 0 0", "progress 40", "progress 100", "changed", "start 1 0 1",
                         "progress 100", "changed", "start 2 0 2", "progress 100", "changed",
                         "folders 0..0", "done"},
            .Recorded = {"a.mp4:0"}},
        TBatchCase{
            // A drop of the tool's percent starts its next pass; the next job starts at its
            // first pass again.
            .Name = "PassesShareTheJobBar",
            .Rows = {{true, 0, "Two passes"}},
            .Profiles = {{0, {2, PostActionNone}}},
            .Sources = {"/in/a.mov", "/in/b.mov"},
            .Scripts = {{0, {.Ticks = {0, 50, 100, 0, 50, 100}}}, {1, {.Ticks = {50}}}},
            .Jobs = {"/in/a.mov -> /in with 0", "/in/b.mov -> /in with 0"},
            .Messages = {"start 0 0 0", "progress 0", "progress 25", "progress 50", "progress 50",
                         "progress 75", "progress 100", "progress 100", "changed", "start 1 0 1",
                         "progress 25", "progress 100", "changed", "folders 0..-1", "done"}},
        TBatchCase{
            // The failed job's results are not recorded; its profile's mail still goes out.
            .Name = "YesAfterAFailedJobGoesOn",
            .Rows = {{true, 2, "Mail"}},
            .Profiles = MovieAndMail,
            .Sources = {"/in/a.mov", "/in/b.mov"},
            .CommandLine = true,
            .Scripts = {{0,
                         {.Rc = trScriptFailed,
                          .Results = {"a.mail"},
                          .Report = {.failure = TJobFailure::ExitCode, .exitCode = 3}}},
                        {1, {.Results = {"b.mail"}}}},
            .Answers = {IDYES},
            // A failed job's result may be one of an earlier batch that it left alone.
            .Jobs = {"/in/a.mov -> /in with 2", "/in/b.mov -> /in with 2"},
            .Messages = {"start 0 0 0", "start 1 0 1", "progress 100", "changed", "send 0..0",
                         "folders 0..0", "done"},
            .Recorded = {"b.mail:1"},
            .Questions = {"[log shown] Failed: /in/a.mov, Mail (Attention)"},
            .ExitCode = 1,
            .Told = {"Korvex: /in/a.mov, profile \"Mail\": the tool ended with exit code 3"}},
        TBatchCase{.Name = "NoAfterAFailedJobStopsTheBatch",
                   .Rows = {{true, 0, "Movie"}, {true, 2, "Mail"}},
                   .Profiles = MovieAndMail,
                   .Sources = {"/in/a.mov", "/in/b.mov"},
                   .CommandLine = true,
                   .Scripts = {{0, {.Results = {"a.mp4"}}},
                               {1,
                                {.Rc = trScriptFailed,
                                 .Report = {.failure = TJobFailure::ScriptNotRun,
                                            .error = "Resource temporarily unavailable"}}}},
                   .Answers = {IDNO},
                   .Jobs = {"/in/a.mov -> /in with 0", "/in/b.mov -> /in with 0, keeps a.mp4"},
                   .Messages = {"start 0 0 0", "progress 100", "changed", "start 1 0 1", "done"},
                   .Recorded = {"a.mp4:0"},
                   .Questions = {"[log shown] Failed: /in/b.mov, Movie (Attention)"},
                   .Stopped = true,
                   .ExitCode = 1,
                   .Told = {"Korvex: /in/b.mov, profile \"Movie\": the script cannot be run: "
                            "Resource temporarily unavailable"}},
        TBatchCase{
            // Hidden, nobody is asked: a job that fails or cannot run only fails the batch.
            .Name = "HiddenBatchAsksNothing",
            .Rows = {{true, 0, "Movie"}},
            .Profiles = MovieAndMail,
            .Sources = {"/in/a.mov", "/in/b.mov", "/in/c.mov"},
            .Hidden = true,
            .CommandLine = true,
            .Scripts = {{0,
                         {.Rc = trNotRun,
                          .Report = {.failure = TJobFailure::ResultIsListedSource,
                                     .result = "/in/b.mov",
                                     .other = "/in/./b.mov"}}},
                        {1, {.Rc = trNotRun, .Report = {.failure = TJobFailure::SourceMissing}}},
                        {2, {.Results = {"c.mp4"}}}},
            .Jobs = {"/in/a.mov -> /in with 0", "/in/b.mov -> /in with 0",
                     "/in/c.mov -> /in with 0"},
            .Messages = {"start 0 0 0", "start 1 0 1", "start 2 0 2", "progress 100", "changed",
                         "folders 0..0", "done"},
            .Recorded = {"c.mp4:0"},
            .ExitCode = 1,
            .Told = {"Korvex: /in/a.mov, profile \"Movie\": the result /in/b.mov is the "
                     "listed source file /in/./b.mov",
                     "Korvex: /in/b.mov, profile \"Movie\": the source file does not "
                     "exist"}},
        TBatchCase{
            // Each job that was refused or whose tool could not start says why, and the
            // batch goes on after it.
            .Name = "RefusedJobsAndToolsThatDidNotStart",
            .Rows = {{true, 0, "Movie"}},
            .Profiles = MovieAndMail,
            .Sources = {"/in/a.mov", "/in/b.mov", "/in/c.mov", "/in/d.mov", "/in/e.mov",
                        "/in/f.mov"},
            .Folder = "/out",
            .Hidden = true,
            .CommandLine = true,
            .Scripts = {{0,
                         {.Rc = trNotRun,
                          .Report = {.failure = TJobFailure::ResultIsLink,
                                     .result = "/out/a.mp4",
                                     .other = "../music/keep.mp4"}}},
                        {1,
                         {.Rc = trNotRun,
                          .Report = {.failure = TJobFailure::OutputFolderNotWritable,
                                     .other = "/out",
                                     .error = "Permission denied"}}},
                        {2,
                         {.Rc = trScriptFailed,
                          .Report = {.failure = TJobFailure::ExitCode, .exitCode = 127}}},
                        {3,
                         {.Rc = trScriptFailed,
                          .Report = {.failure = TJobFailure::ExitCode, .exitCode = 126}}},
                        {4, {.Rc = trNotRun, .Report = {.failure = TJobFailure::SourceIsFolder}}},
                        {5, {.Results = {"f.mp4"}}}},
            .Jobs = {"/in/a.mov -> /out with 0", "/in/b.mov -> /out with 0",
                     "/in/c.mov -> /out with 0", "/in/d.mov -> /out with 0",
                     "/in/e.mov -> /out with 0", "/in/f.mov -> /out with 0"},
            .Messages = {"start 0 0 0", "start 1 0 1", "start 2 0 2", "start 3 0 3", "start 4 0 4",
                         "start 5 0 5", "progress 100", "changed", "folders 0..0", "done"},
            .Recorded = {"f.mp4:0"},
            .ExitCode = 1,
            .Told = {"Korvex: /in/a.mov, profile \"Movie\": the result /out/a.mp4 is a "
                     "symbolic link to ../music/keep.mp4, and the tool would write "
                     "through it",
                     "Korvex: /in/b.mov, profile \"Movie\": the output folder /out "
                     "cannot be written: Permission denied",
                     "Korvex: /in/c.mov, profile \"Movie\": the tool ended with exit code "
                     "127: a program that the script runs was not found",
                     "Korvex: /in/d.mov, profile \"Movie\": the tool ended with exit code "
                     "126: a program that the script runs could not be run",
                     "Korvex: /in/e.mov, profile \"Movie\": the source is a folder, not "
                     "a file"}},
        TBatchCase{
            // The cancel stops the tool at its next report; the job's results are dropped and
            // no later job or post-action follows.
            .Name = "CancelDuringAJob",
            .Rows = {{true, 2, "Mail"}, {true, 0, "Movie"}},
            .Profiles = MovieAndMail,
            .Sources = {"/in/a.mov", "/in/b.mov"},
            .CommandLine = true,
            .Scripts = {{0, {.Ticks = {30, 60, 90}, .CancelAfter = 1, .Results = {"a.mail"}}}},
            .Jobs = {"/in/a.mov -> /in with 2, stopped"},
            .Messages = {"start 0 0 0", "progress 30", "progress 60", "done"},
            .Stopped = true,
            .ExitCode = 1,
            .Told = {"Korvex: /in/a.mov, profile \"Mail\": cancelled"}},
        TBatchCase{// The folders to show start at the batch's first result, which moved up when a
                   // result listed before came again.
                   .Name = "ResultListedBeforeMovesToTheEnd",
                   .Rows = {{true, 2, "Mail"}},
                   .Profiles = MovieAndMail,
                   .Sources = {"/in/a.mov"},
                   .ListedBefore = {"old.mail", "kept.mail"},
                   .Scripts = {{0, {.Results = {"new.mail", "old.mail"}}}},
                   .Jobs = {"/in/a.mov -> /in with 2"},
                   .Messages = {"start 0 0 0", "progress 100", "changed", "send 1..2",
                                "folders 1..2", "done"},
                   .Recorded = {"kept.mail:0", "new.mail:1", "old.mail:1"}},
        TBatchCase{// The only failure is a job that could not run, not a failed script.
                   .Name = "AJobThatCouldNotRunFailsTheBatch",
                   .Rows = {{true, 0, "Movie"}},
                   .Profiles = MovieAndMail,
                   .Sources = {"/in/a.mov", "/in/b.mov"},
                   .CommandLine = true,
                   .Scripts = {{0, {.Results = {"a.mp4"}}},
                               {1,
                                {.Rc = trNotRun,
                                 .Report = {.failure = TJobFailure::ResultOfEarlierJob,
                                            .result = "/in/a.mp4",
                                            .other = "/in/../in/a.mp4"}}}},
                   .Jobs = {"/in/a.mov -> /in with 0", "/in/b.mov -> /in with 0, keeps a.mp4"},
                   .Messages = {"start 0 0 0", "progress 100", "changed", "start 1 0 1",
                                "folders 0..0", "done"},
                   .Recorded = {"a.mp4:0"},
                   .Questions = {"[log shown] Failed: /in/b.mov, Movie (Attention)"},
                   .ExitCode = 1,
                   .Told = {"Korvex: /in/b.mov, profile \"Movie\": the result /in/a.mp4 would "
                            "overwrite /in/../in/a.mp4, made by an earlier job of this batch"}},
        TBatchCase{// Only a batch that the command line starts and ends tells its failures on
                   // stderr; the log tells them in every batch, hidden or not.
                   .Name = "AWindowBatchTellsTheLogOnly",
                   .Rows = {{true, 0, "Movie"}},
                   .Profiles = MovieAndMail,
                   .Sources = {"/in/a.mov"},
                   .Hidden = true,
                   .Scripts = {{0,
                                {.Rc = trScriptFailed,
                                 .Report = {.failure = TJobFailure::ExitCode, .exitCode = 2}}}},
                   .Jobs = {"/in/a.mov -> /in with 0"},
                   .Messages = {"start 0 0 0", "folders 0..-1", "done"},
                   .Told = {"Korvex: /in/a.mov, profile \"Movie\": the tool ended with exit code "
                            "2"}},
        // A batch that the command line starts and that has nothing to convert has not done
        // what it was asked for.
        TBatchCase{.Name = "NothingTicked",
                   .Rows = {{false, 0, "Movie"}},
                   .Profiles = MovieAndMail,
                   .Sources = {"/in/a.mov"},
                   .CommandLine = true,
                   .Messages = {"folders 0..-1", "done"},
                   .ExitCode = 1},
        TBatchCase{.Name = "NoSourceListed",
                   .Rows = {{true, 0, "Movie"}},
                   .Profiles = MovieAndMail,
                   .CommandLine = true,
                   .Messages = {"folders 0..-1", "done"},
                   .ExitCode = 1}),
    [](const testing::TestParamInfo<TBatchCase>& info) { return info.param.Name; });

// A cancel clicked between the start and the worker's first step holds: only the click that
// starts a batch forgets a cancel.
TEST(BatchWorkerCancel, ACancelBeforeTheFirstStepRunsNoJob) {
    FillTestTexts();
    DeclareMainParameters();
    const TBatchCase c{.Name = "Early", .Rows = {{true, 0, "Movie"}}, .Sources = {"/in/a.mov"}};
    testsupport::TempDir dir;
    TReadyFiles ready;
    TFakeWindow window(c);
    TFakeTranscoder transcoder(c, dir);
    TBatchWorker batch(window, window, transcoder, ready, *MainParameters);
    transcoder.Batch = &batch;
    batch.ClearStopRequest();
    batch.RequestStop();
    ASSERT_TRUE(batch.Start());
    ASSERT_TRUE(window.WaitForDone());
    batch.Join();
    EXPECT_TRUE(transcoder.Jobs.empty());
    EXPECT_TRUE(batch.StopRequested());
    // The job runner's wait sees the cancel until the next start clears it.
    pollfd watched{batch.ToolStopDescriptor(), POLLIN, 0};
    EXPECT_EQ(::poll(&watched, 1, 0), 1);
    batch.ClearStopRequest();
    EXPECT_EQ(::poll(&watched, 1, 0), 0);
}

// Each job's log: a header between two rules, the tool's output with its line ends made LF
// and what it held back flushed at the job's end, for a job that failed the reason, then an
// empty line.
TEST(BatchWorkerLog, EachJobHasItsHeaderAndItsOwnOutput) {
    FillTestTexts();
    DeclareMainParameters();
    const TBatchCase c{
        .Name = "Log",
        .Rows = {{true, 0, "Movie"}},
        .Sources = {"/in/a.mov", "/in/b.mov"},
        .Scripts = {{0, {.Output = {"frame=1\r\n", "frame=2\r"}}},
                    {1,
                     {.Rc = trScriptFailed,
                      .Output = {"failed\n"},
                      .Report = {.failure = TJobFailure::ExitCode, .exitCode = 4}}}}};
    testsupport::TempDir dir;
    TReadyFiles ready;
    TFakeWindow window(c);
    TFakeTranscoder transcoder(c, dir);
    TBatchWorker batch(window, window, transcoder, ready, *MainParameters);
    transcoder.Batch = &batch;
    ASSERT_TRUE(batch.Start());
    ASSERT_TRUE(window.WaitForDone());
    batch.Join();
    const std::string rule = "line " + std::string(80, '-');
    const std::vector<std::string> expected = {rule,
                                               "line Job: /in/a.mov, Movie",
                                               rule,
                                               "text frame=1\nframe=2\n",
                                               "line \n",
                                               rule,
                                               "line Job: /in/b.mov, Movie",
                                               rule,
                                               "text failed\n",
                                               "line Korvex: /in/b.mov, profile \"Movie\": the "
                                               "tool ended with exit code 4",
                                               "line \n"};
    EXPECT_EQ(window.Log, expected);
}

} // namespace
