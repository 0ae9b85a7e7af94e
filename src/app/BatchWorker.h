#pragma once

#include "app/OutputDecoder.h"
#include "engine/Transcoder.h"
#include "engine/TranscoderCallBack.h"
#include "platform/StopRequest.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class TAppParameters;
class TBatchSink;
class TBatchSource;
class TBatchTranscoder;
class TReadyFiles;
struct TProfileRow;
struct TSourceRow;

// A batch: every ticked profile applied to every source file, one job after the other on a
// worker thread of its own, from the rows it reads through its source to the messages, log
// lines and questions it hands its sink, the results it records and the post-actions it asks
// for. It holds no widget: the main window gives it the rows and takes its reports.
//
// Threads. The GUI thread calls everything but the two callbacks, which the job runner calls on
// the worker thread while a job runs; the worker reaches the GUI thread only through the sink.
// Each field below says who writes it, who reads it and what orders the two.
class TBatchWorker : public TTranscoderCallBack {
public:
    TBatchWorker(TBatchSource& source, TBatchSink& sink, TBatchTranscoder& transcoder,
                 TReadyFiles& readyFiles, const TAppParameters& parameters);
    // Stops a running batch and waits for it.
    ~TBatchWorker();
    TBatchWorker(const TBatchWorker&) = delete;
    TBatchWorker& operator=(const TBatchWorker&) = delete;

    // Starts the worker thread, after the one of the batch before has been joined. False when
    // the thread cannot be created: nothing runs and no end-of-batch message will come.
    bool Start();
    // Joins the worker that posted WM_PROCESSING_DONE; nothing when none runs.
    void Join();

    // The cancel: the worker sees it before the next job and the next profile, and the job
    // runner that watches ToolStopDescriptor stops the running tool at once, whatever it prints.
    void RequestStop() {
        stopRequested_ = true;
        toolStop_.Set();
    }
    // A click that may start a batch forgets the cancel of the batch before; nothing else does,
    // so a cancel made before the worker's first step holds.
    void ClearStopRequest() {
        stopRequested_ = false;
        toolStop_.Clear();
    }
    // Readable from a cancel until the next ClearStopRequest. The job runner stops its own child
    // on it, so no other thread signals a process that the runner may have reaped.
    int ToolStopDescriptor() const { return toolStop_.Descriptor(); }
    // Whether the last batch was cancelled (by the user, a No to the question or a signal).
    bool StopRequested() const { return stopRequested_; }

    // A termination signal: from now on no question is asked, and when a batch runs it is
    // stopped as the cancel stops it, with its running tool stopped at once. False when a
    // signal came before: the first one did all of that.
    bool StopOnSignal(bool running);
    bool Terminating() const { return terminating_; }
    // Stops a running batch and waits for its worker; serveGuiThread runs meanwhile, since the
    // worker may wait for the GUI thread. The job runner stops the running tool at once, so the
    // worker never waits for a tool; the program's end waits for the stopped tools.
    void StopAndWait(const std::function<void()>& serveGuiThread);

    // The program's exit code for a batch that the command line starts and ends (-r -x): 1 from
    // its start until it has been joined, then 1 when a job failed or could not run, the batch
    // was cancelled or it started no job at all, else 0. Empty for any other batch.
    std::optional<int> ExitCode() const;

    // Whether the last job of the batch that ended succeeded; false when the batch ran none.
    bool LastJobSucceeded() const { return lastJobSucceeded_; }

    // When the current batch started, in days (ProgressText.h).
    double TotalStartTime() const { return totalStartTime_; }

    // The job runner's callbacks, on the worker thread.
    bool ReportProgress(int percent) override;
    void ReportOutput(std::string text) override;

private:
    void ProcessThreadProc();
    void ProcessAll();
    // False when the batch is to stop: the user said No to the question after a failed job.
    bool RunJob(int job, const TProfileRow& profile, int file, const TSourceRow& source,
                int& profileStart, int& batchStart);
    void WriteJobHeader(const std::string& source, const std::string& caption);
    void RecordResults(const std::vector<std::string>& results, int postAction, int& profileStart,
                       int& batchStart);
    void TellFailure(const std::string& source, const std::string& caption,
                     const TJobReport& report, bool cancelled) const;
    bool AskAfterFailedJob(const std::string& source, const std::string& caption);
    void PostProfileMail(int profileStart);
    void PostResultFolders(int batchStart);
    int ReadyFilesCount() const;
    void TakeInNewSources();
    bool IsCommandLineBatch() const;

    // Set at construction, never changed: the worker calls the source, the sink and the
    // transcoder; the produced files are taken under their own lock; the parameters are not
    // changed by the GUI thread while a batch runs.
    TBatchSource& source_;
    TBatchSink& sink_;
    TBatchTranscoder& transcoder_;
    TReadyFiles& readyFiles_;
    const TAppParameters& parameters_;

    // Both threads, without a lock, each access one load or store: the GUI thread sets it (the
    // cancel, a signal) and clears it (a click that may start), and reads it after the batch;
    // the worker sets it on a No, and reads it before every job and profile and at every
    // progress report.
    std::atomic<bool> stopRequested_{false};
    // The cancel as the job runner's wait sees it: the GUI thread sets and clears it with
    // stopRequested_, the runner polls its descriptor on the worker thread.
    StopRequest toolStop_;
    // GUI thread writes it (a signal), both read it: the worker before it asks a question, the
    // GUI thread before it shows one.
    std::atomic<bool> terminating_{false};
    // The worker writes it (a job failed or could not run), the GUI thread reads it after the
    // join.
    std::atomic<bool> batchFailed_{false};
    // The worker writes it after each job (cleared as the batch starts), the GUI thread reads it
    // after the join.
    std::atomic<bool> lastJobSucceeded_{false};
    // The same for a batch that started a job; cleared by the GUI thread before the worker
    // starts, which orders the two.
    std::atomic<bool> startedAJob_{false};
    // The GUI thread clears it before it starts the worker, the worker sets it as its last step,
    // the GUI thread reads it while it waits for the worker.
    std::atomic<bool> workerEnded_{true};
    // Worker only: the passes of the current job and the tool's last percent in it.
    int jobPasses_ = 1;
    int passIndex_ = 1;
    int lastProgress_ = -1;
    // Worker only: the tool's output between two chunks.
    TOutputDecoder outputDecoder_;
    // Worker only: the source and profile title of the job that runs, for the lines that a
    // -r -x batch writes to stderr while it runs.
    std::string jobSource_;
    std::string jobCaption_;
    // Worker only: the files of the source list and how many of its rows they are (the list only
    // grows while a batch runs), and the results that the batch's jobs made. The GUI thread
    // empties them before the worker starts.
    TBatchFiles batchFiles_;
    int sourcesTaken_ = 0;
    // Written by the worker before it posts the batch's first message, read by the GUI thread
    // on the progress messages that follow: the message queue orders the two.
    double totalStartTime_ = 0;
    // GUI thread only: the worker thread, and whether the batch has been joined since its start.
    std::thread worker_;
    bool joined_ = true;
};
