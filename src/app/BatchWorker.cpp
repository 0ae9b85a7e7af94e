// The batch loop: every ticked profile over every source file, on a worker thread, with the
// pass-aware progress, the question after a failed job, the recording of the results and the
// post-actions that the main window carries out.
#include "app/BatchWorker.h"

#include "app/BatchSink.h"
#include "app/BatchSource.h"
#include "app/BatchTranscoder.h"
#include "app/JobFailureLine.h"
#include "app/NameOnDisk.h"
#include "app/ProgressText.h"
#include "app/ReadyFiles.h"
#include "appstrings/Appstrings.h"
#include "engine/KXProfile.h"
#include "engine/ProcessByFfmpeg.h"
#include "platform/Paths.h"
#include "platform/StringUtils.h"
#include "settings/Parameters.h"
#include "ui/Messages.h"
#include "ui/QtText.h"
#include "ui/SectionLock.h"

#include <QStringList>

#include <filesystem>
#include <system_error>

namespace {

std::string Format1(const std::string& format, const std::string& value) {
    return StringReplaceAll(format, "%s", value);
}

// Fills the two %s of a message-table entry in order.
std::string Format2(const std::string& format, const std::string& first,
                    const std::string& second) {
    const size_t at = format.find("%s");
    if (at == std::string::npos) {
        return format;
    }
    return format.substr(0, at) + first + Format1(format.substr(at + 2), second);
}

} // namespace

TBatchWorker::TBatchWorker(TBatchSource& source, TBatchSink& sink, TBatchTranscoder& transcoder,
                           TReadyFiles& readyFiles, const TAppParameters& parameters)
    : source_(source), sink_(sink), transcoder_(transcoder), readyFiles_(readyFiles),
      parameters_(parameters) {}

TBatchWorker::~TBatchWorker() {
    RequestStop();
    if (worker_.joinable()) {
        worker_.join();
    }
}

bool TBatchWorker::Start() {
    Join();
    joined_ = false;
    workerEnded_ = false;
    startedAJob_ = false;
    batchFiles_ = TBatchFiles();
    sourcesTaken_ = 0;
    try {
        worker_ = std::thread(&TBatchWorker::ProcessThreadProc, this);
    } catch (const std::system_error&) {
        workerEnded_ = true;
        return false;
    }
    return true;
}

void TBatchWorker::Join() {
    if (worker_.joinable()) {
        worker_.join();
        joined_ = true;
    }
}

bool TBatchWorker::StopOnSignal(bool running) {
    if (terminating_.exchange(true)) {
        return false;
    }
    if (running) {
        // The running tool is stopped as the cancel stops it, by its runner: every process of
        // its job gets SIGINT, so that the tool finishes its output file, and the interpreter
        // SIGTERM, so that no later command of the script starts. The job then returns, and its
        // script file goes with it.
        RequestStop();
    }
    return true;
}

void TBatchWorker::StopAndWait(const std::function<void()>& serveGuiThread) {
    if (!worker_.joinable()) {
        return;
    }
    RequestStop();
    while (!workerEnded_) {
        serveGuiThread();
    }
    // The end-of-batch message, handled meanwhile, may have joined it already.
    Join();
}

bool TBatchWorker::IsCommandLineBatch() const {
    return parameters_.GetValue(RunAtStartID).AsInteger() == 1 &&
           parameters_.GetValue(ExitAfterID).AsInteger() == 1;
}

std::optional<int> TBatchWorker::ExitCode() const {
    if (!IsCommandLineBatch()) {
        return std::nullopt;
    }
    // Until it has ended, the batch counts as cancelled.
    return !joined_ || batchFailed_ || stopRequested_ || !startedAJob_ ? 1 : 0;
}

void TBatchWorker::ProcessThreadProc() {
    ProcessAll();
    sink_.Post(PackProcessingDone());
    workerEnded_ = true;
}

int TBatchWorker::ReadyFilesCount() const {
    SectionLock lock(readyFiles_.FLock.get());
    return readyFiles_.Count();
}

void TBatchWorker::ProcessAll() {
    batchFailed_ = false;
    lastJobSucceeded_ = false;
    int job = -1;
    int batchStart = ReadyFilesCount();
    totalStartTime_ = Now();
    for (int row = 0; !stopRequested_; ++row) {
        const TProfileRow profile = source_.TickedProfileRow(row);
        if (!profile.exists) {
            break;
        }
        row = profile.row;
        int profileStart = ReadyFilesCount();
        for (int file = 0; !stopRequested_; ++file) {
            const TSourceRow source = source_.SourceRow(file);
            if (!source.exists) {
                break;
            }
            ++job;
            if (!RunJob(job, profile, file, source, profileStart, batchStart)) {
                stopRequested_ = true;
                break;
            }
            sink_.AddLine("\n");
        }
        PostProfileMail(profileStart);
    }
    if (!stopRequested_) {
        PostResultFolders(batchStart);
    }
}

bool TBatchWorker::RunJob(int job, const TProfileRow& profile, int file, const TSourceRow& source,
                          int& profileStart, int& batchStart) {
    // The job runs on the names as they are on disk, so that a name that is not UTF-8 is known
    // for one, and refused, rather than run as a name that stands for nothing.
    const std::string sourceFile = NameOnDisk(source.source);
    const TOutputFolder folder = source.useFolder ? TOutputFolder(NameOnDisk(source.folder))
                                                  : TOutputFolder::BesideSource(sourceFile);
    sink_.Post(PackJobStart({job, profile.row, file}));
    WriteJobHeader(source.source, profile.caption);
    std::error_code ignored; // a missing program folder only moves where relative paths point
    std::filesystem::current_path(ExecutableDir(), ignored);
    startedAJob_ = true;
    TakeInNewSources();
    std::vector<std::string> results;
    const std::optional<TJobProfile> known = transcoder_.Profile(profile.profileIndex);
    jobPasses_ = known ? known->passCount : 1;
    lastProgress_ = -1;
    passIndex_ = 1;
    TJobReport report;
    jobSource_ = source.source;
    jobCaption_ = profile.caption;
    const TTranscodeResult rc = transcoder_.Transcode(sourceFile, folder, profile.profileIndex,
                                                      results, batchFiles_, report);
    sink_.AddText(outputDecoder_.Flush());
    const bool cancelled = stopRequested_;
    lastJobSucceeded_ = rc == trDone;
    if (rc == trDone && !cancelled) {
        sink_.Post(PackJobProgress(100));
        RecordResults(results, known ? known->postAction : PostActionNone, profileStart,
                      batchStart);
        sink_.Post(PackResultsChanged());
    }
    if (rc != trDone) {
        batchFailed_ = true;
    }
    if (rc != trDone || cancelled) {
        TellFailure(source.source, profile.caption, report, cancelled);
    }
    if (rc != trDone && !terminating_ && parameters_.GetValue(HiddenmodeID).AsInteger() == 0) {
        return AskAfterFailedJob(source.source, profile.caption);
    }
    return true;
}

// Files dropped on the window during the batch join the list: they are sources of the batch too.
// A source may have been replaced since the last job (by a rename, as an editor's save or a
// download does): the job's lookups take the identities of its results as it is about to run.
void TBatchWorker::TakeInNewSources() {
    for (const std::string& file : source_.SourceFiles(sourcesTaken_)) {
        batchFiles_.sources.Add(file);
        ++sourcesTaken_;
    }
    batchFiles_.sources.Refresh();
    batchFiles_.results.Refresh();
}

void TBatchWorker::WriteJobHeader(const std::string& source, const std::string& caption) {
    const std::string rule(80, '-');
    sink_.AddLine(rule);
    sink_.AddLine(Format2(Appstrings.Strings(TAppText::JobHeader), source, caption));
    sink_.AddLine(rule);
}

// The results join the list, and the files that no later job of the batch may overwrite.
void TBatchWorker::RecordResults(const std::vector<std::string>& results, int postAction,
                                 int& profileStart, int& batchStart) {
    QStringList names;
    for (const std::string& name : results) {
        names << Q(name);
        if (FileExists(name)) {
            batchFiles_.results.Add(name);
        }
    }
    RecordReadyFiles(readyFiles_, names, postAction, profileStart, batchStart);
}

// The log window tells why a job failed, and a script that runs the program with -r -x learns
// the same from stderr.
void TBatchWorker::TellFailure(const std::string& source, const std::string& caption,
                               const TJobReport& report, bool cancelled) const {
    sink_.AddLine(JobFailureLine(source, caption, report, cancelled));
    if (IsCommandLineBatch()) {
        TellJobFailure(source, caption, report, cancelled);
    }
}

bool TBatchWorker::AskAfterFailedJob(const std::string& source, const std::string& caption) {
    sink_.ShowLog();
    const std::string text =
        Format2(Appstrings.Strings(TAppText::JobFailedQuestion), source, caption);
    const std::string title = Appstrings.Strings(TAppText::AttentionCaption);
    return sink_.Send(PackJobErrorPrompt({&text, &title})) == IDYES;
}

void TBatchWorker::PostProfileMail(int profileStart) {
    SectionLock lock(readyFiles_.FLock.get());
    if (!stopRequested_ && profileStart < readyFiles_.Count() &&
        readyFiles_.Items(profileStart)->PostAction == PostActionEmail) {
        sink_.Post(PackSendResults({profileStart, readyFiles_.Count() - 1}));
    }
}

void TBatchWorker::PostResultFolders(int batchStart) {
    SectionLock lock(readyFiles_.FLock.get());
    sink_.Post(PackShowResultFolders({batchStart, readyFiles_.Count() - 1}));
}

bool TBatchWorker::ReportProgress(int percent) {
    const int value = PassAwareProgress(percent, passIndex_, lastProgress_, jobPasses_);
    sink_.Post(PackJobProgress(value));
    return !stopRequested_;
}

void TBatchWorker::ReportOutput(std::string text) {
    // The runner says it in a chunk of its own; a -r -x batch that waits for what a script left
    // running says why on stderr too.
    if (IsCommandLineBatch() &&
        text.find(TProcessByFfmpeg::OthersStillRunLine) != std::string::npos)
        TellJobWaits(jobSource_, jobCaption_);
    sink_.AddText(outputDecoder_.Decode(text));
}
