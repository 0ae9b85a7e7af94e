// The batch loop: every ticked profile over every source file, on a worker thread, with the
// pass-aware progress, the question after a failed job, the recording of the results and the
// post-actions that the main window carries out.
#include "app/BatchWorker.h"

#include "app/BatchSink.h"
#include "app/BatchSource.h"
#include "app/BatchTranscoder.h"
#include "app/ProgressText.h"
#include "app/ReadyFiles.h"
#include "appstrings/Appstrings.h"
#include "engine/KXProfile.h"
#include "platform/Paths.h"
#include "platform/ProcessGroups.h"
#include "platform/StringUtils.h"
#include "settings/Parameters.h"
#include "ui/Messages.h"
#include "ui/QtText.h"
#include "ui/SectionLock.h"

#include <QStringList>

#include <csignal>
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

// The folder of a source file: without the file name and the final delimiter, except at the root.
std::string SourceFolder(const std::string& source) {
    return ExtractFileDir(source);
}

} // namespace

TBatchWorker::TBatchWorker(TBatchSource& source, TBatchSink& sink, TBatchTranscoder& transcoder,
                           TReadyFiles& readyFiles, const TAppParameters& parameters)
    : FSource(source), FSink(sink), FTranscoder(transcoder), FReadyFiles(readyFiles),
      FParameters(parameters) {}

TBatchWorker::~TBatchWorker() {
    FStopRequested = true;
    if (FWorker.joinable()) {
        FWorker.join();
    }
}

bool TBatchWorker::Start() {
    Join();
    FJoined = false;
    FWorkerEnded = false;
    try {
        FWorker = std::thread(&TBatchWorker::ProcessThreadProc, this);
    } catch (const std::system_error&) {
        FWorkerEnded = true;
        return false;
    }
    return true;
}

void TBatchWorker::Join() {
    if (FWorker.joinable()) {
        FWorker.join();
        FJoined = true;
    }
}

bool TBatchWorker::StopOnSignal(bool running) {
    if (FTerminating.exchange(true)) {
        return false;
    }
    if (running) {
        FStopRequested = true;
        // The running tool is stopped as the cancel stops it: its group gets SIGINT, so that it
        // finishes its output file, and the interpreter SIGTERM, so that no later command of the
        // script starts. The job then returns, and its script file goes with it.
        FStoppedGroups = ChildProcessGroups();
        SignalGroups(FStoppedGroups, SIGINT);
        for (const pid_t interpreter : FStoppedGroups) {
            ::kill(interpreter, SIGTERM);
        }
    }
    return true;
}

void TBatchWorker::StopAndWait(const std::function<void()>& serveGuiThread) {
    if (!FWorker.joinable()) {
        return;
    }
    FStopRequested = true;
    const auto killAt = std::chrono::steady_clock::now() + ToolStopGrace;
    bool killed = false;
    while (!FWorkerEnded) {
        serveGuiThread();
        // A tool that a termination signal stopped and that does not end holds the worker.
        if (!killed && !FStoppedGroups.empty() && std::chrono::steady_clock::now() > killAt) {
            SignalGroups(FStoppedGroups, SIGKILL);
            killed = true;
        }
    }
    // The end-of-batch message, handled meanwhile, may have joined it already.
    Join();
}

void TBatchWorker::EndStoppedTools() {
    if (FStoppedGroups.empty()) {
        return;
    }
    if (!WaitForGroupsToEnd(FStoppedGroups, ToolStopGrace)) {
        SignalGroups(FStoppedGroups, SIGKILL);
        WaitForGroupsToEnd(FStoppedGroups, ToolStopGrace);
    }
    FStoppedGroups.clear();
}

bool TBatchWorker::IsCommandLineBatch() const {
    return FParameters.GetValue(RunAtStartID).AsInteger() == 1 &&
           FParameters.GetValue(ExitAfterID).AsInteger() == 1;
}

std::optional<int> TBatchWorker::ExitCode() const {
    if (!IsCommandLineBatch()) {
        return std::nullopt;
    }
    // Until it has ended, the batch counts as cancelled.
    return !FJoined || FBatchFailed || FStopRequested ? 1 : 0;
}

void TBatchWorker::ProcessThreadProc() {
    ProcessAll();
    FSink.Post(PackProcessingDone());
    FWorkerEnded = true;
}

int TBatchWorker::ReadyFilesCount() const {
    SectionLock lock(FReadyFiles.FLock.get());
    return FReadyFiles.Count();
}

void TBatchWorker::ProcessAll() {
    FStopRequested = false;
    FBatchFailed = false;
    int job = -1;
    int batchStart = ReadyFilesCount();
    FTotalStartTime = Now();
    for (int row = 0; !FStopRequested; ++row) {
        const TProfileRow profile = FSource.TickedProfileRow(row);
        if (!profile.Exists) {
            break;
        }
        row = profile.Row;
        int profileStart = ReadyFilesCount();
        for (int file = 0; !FStopRequested; ++file) {
            const TSourceRow source = FSource.SourceRow(file);
            if (!source.Exists) {
                break;
            }
            ++job;
            if (!RunJob(job, profile, file, source, profileStart, batchStart)) {
                FStopRequested = true;
                break;
            }
            FSink.AddLine("\n");
        }
        PostProfileMail(profileStart);
    }
    if (!FStopRequested) {
        PostResultFolders(batchStart);
    }
}

bool TBatchWorker::RunJob(int job, const TProfileRow& profile, int file, const TSourceRow& source,
                          int& profileStart, int& batchStart) {
    const std::string folder = source.UseFolder ? source.Folder : SourceFolder(source.Source);
    FSink.Post(PackJobStart({job, profile.Row, file}));
    WriteJobHeader(source.Source, profile.Caption);
    std::error_code ignored; // a missing program folder only moves where relative paths point
    std::filesystem::current_path(ExecutableDir(), ignored);
    std::vector<std::string> results;
    const std::optional<TJobProfile> known = FTranscoder.Profile(profile.ProfileIndex);
    FJobPasses = known ? known->PassCount : 1;
    FLastProgress = -1;
    FPassIndex = 1;
    const TTranscodeResult rc =
        FTranscoder.Transcode(source.Source, folder, profile.ProfileIndex, results);
    FSink.AddText(FOutputDecoder.Flush());
    if (rc == trDone && !FStopRequested) {
        FSink.Post(PackJobProgress(100));
        RecordResults(results, known ? known->PostAction : PostActionNone, profileStart,
                      batchStart);
        FSink.Post(PackResultsChanged());
    }
    if (rc != trDone) {
        FBatchFailed = true;
    }
    if (rc != trDone && !FTerminating && FParameters.GetValue(HiddenmodeID).AsInteger() == 0) {
        return AskAfterFailedJob(source.Source, profile.Caption);
    }
    return true;
}

void TBatchWorker::WriteJobHeader(const std::string& source, const std::string& caption) {
    const std::string rule(80, '-');
    FSink.AddLine(rule);
    FSink.AddLine(Format2(Appstrings.Strings(TAppText::JobHeader), source, caption));
    FSink.AddLine(rule);
}

void TBatchWorker::RecordResults(const std::vector<std::string>& results, int postAction,
                                 int& profileStart, int& batchStart) {
    QStringList names;
    for (const std::string& name : results) {
        names << Q(name);
    }
    RecordReadyFiles(FReadyFiles, names, postAction, profileStart, batchStart);
}

bool TBatchWorker::AskAfterFailedJob(const std::string& source, const std::string& caption) {
    FSink.ShowLog();
    const std::string text =
        Format2(Appstrings.Strings(TAppText::JobFailedQuestion), source, caption);
    const std::string title = Appstrings.Strings(TAppText::AttentionCaption);
    return FSink.Send(PackJobErrorPrompt({&text, &title})) == IDYES;
}

void TBatchWorker::PostProfileMail(int profileStart) {
    SectionLock lock(FReadyFiles.FLock.get());
    if (!FStopRequested && profileStart < FReadyFiles.Count() &&
        FReadyFiles.Items(profileStart)->PostAction == PostActionEmail) {
        FSink.Post(PackSendResults({profileStart, FReadyFiles.Count() - 1}));
    }
}

void TBatchWorker::PostResultFolders(int batchStart) {
    SectionLock lock(FReadyFiles.FLock.get());
    FSink.Post(PackShowResultFolders({batchStart, FReadyFiles.Count() - 1}));
}

bool TBatchWorker::ReportProgress(int percent) {
    const int value = PassAwareProgress(percent, FPassIndex, FLastProgress, FJobPasses);
    FSink.Post(PackJobProgress(value));
    return !FStopRequested;
}

void TBatchWorker::ReportOutput(std::string text) {
    FSink.AddText(FOutputDecoder.Decode(text));
}
