/*
 * Turns a profile and a source file into a shell script in the temporary folder, checks the
 * profile's expanded result names against the source and the batch, runs the script through the
 * process runner and relays its output and progress to the owner's callback. The script file is
 * created before the result checks and is removed by its destructor on every return path. The
 * transcoder is also the runner's callback: ProcessProgress turns the media seconds into a
 * percentage of the Duration that the runner parsed from the output.
 */
#include "engine/Transcoder.h"

#include "appstrings/Appstrings.h"
#include "platform/Paths.h"
#include "platform/StringUtils.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TTranscoder* Transcoder = nullptr;

namespace {

constexpr const char* ScriptHeader = "#!/bin/sh\n";
constexpr const char* Interpreter = "/bin/sh";
// Upper bound for the search for a free script name.
constexpr int MaxScriptNumber = 1000000;

// For example, number 3 gives TempFolder()+"/KXScript3.sh".
std::string scriptName(int number) {
    return TempFolder() + "/KXScript" + std::to_string(number) + ".sh";
}

// The job's script file: created exclusively under the first free number (a planted link is
// never followed, a leftover file is skipped and kept), removed on every way out.
class ScriptFile {
public:
    ScriptFile() = default;
    // Closes before unlinking; runs on every exit from Transcode, refusals included, and after the
    // script has run.
    ~ScriptFile() {
        Close();
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    ScriptFile(const ScriptFile&) = delete;
    ScriptFile& operator=(const ScriptFile&) = delete;

    std::error_code Create() {
        for (int number = 0; number < MaxScriptNumber; ++number) {
            const std::string name = scriptName(number);
            // O_EXCL with O_NOFOLLOW makes an existing file or link fail with EEXIST, so the loop
            // tries the next number; any other error ends the search. Mode 0600.
            fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd_ >= 0) {
                path_ = name;
                return {};
            }
            if (errno != EEXIST)
                return LastSystemError();
        }
        // Every number up to MaxScriptNumber was taken.
        return SystemError(EEXIST);
    }

    const std::string& Path() const { return path_; }

    // Repeats short writes and retries on EINTR until every byte is stored.
    std::error_code WriteAll(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return LastSystemError();
            // A write that stores nothing would repeat forever.
            if (n == 0)
                return SystemError(ENOSPC);
            done += static_cast<size_t>(n);
        }
        return {};
    }

    void Close() {
        if (fd_ >= 0)
            ::close(fd_);
        // Resetting to -1 lets Close run again, from the destructor, without closing twice.
        fd_ = -1;
    }

private:
    int fd_ = -1;
    std::string path_;
};

} // namespace

TTranscoder::TTranscoder()
    : Profiles(std::make_unique<TKXProfiles>()), Sections(std::make_unique<TKXSections>()),
      ProcessByFfmpeg(std::make_unique<TProcessByFfmpeg>()) {
    // The runner reports its output and progress back to this object.
    ProcessByFfmpeg->CallBack = this;
}

TTranscoder::~TTranscoder() {
    // The runner goes first; profiles are destroyed before the sections that their Section
    // pointers refer to without owning them.
    ProcessByFfmpeg.reset();
    Profiles.reset();
    Sections.reset();
}

TTranscodeResult TTranscoder::Transcode(const std::string& inputFile,
                                        const std::string& outputFolder, int profileIndex,
                                        std::vector<std::string>& resultFiles) {
    // Runs with an empty batch and discards the report; the folder string is converted to a
    // TOutputFolder.
    TJobReport ignored;
    return Transcode(inputFile, outputFolder, profileIndex, resultFiles, TBatchFiles(), ignored);
}

TTranscodeResult TTranscoder::Transcode(const std::string& inputFile,
                                        const TOutputFolder& outputFolder, int profileIndex,
                                        std::vector<std::string>& resultFiles,
                                        const TBatchFiles& batch, TJobReport& report) {
    // Clears the fields of an earlier job; sourceMissing is recorded even when the job goes on to
    // run.
    report = TJobReport();
    struct stat st {};
    report.sourceMissing = ::stat(inputFile.c_str(), &st) != 0;
    // These checks come before any file is created, so a rejected job leaves nothing in the
    // temporary folder.
    if (profileIndex < 0 || profileIndex >= Profiles->Count()) {
        report.failure = TJobFailure::NoProfile;
        return trNotRun;
    }
    if (!IsValidUtf8(inputFile)) {
        report.failure = TJobFailure::SourceNotUtf8;
        return trNotRun;
    }
    if (!IsValidUtf8(outputFolder.path)) {
        report.failure = TJobFailure::OutputFolderNotUtf8;
        report.other = outputFolder.path;
        return trNotRun;
    }
    ScriptFile file;
    // No free name, or the temporary folder cannot be written.
    if (const std::error_code error = file.Create()) {
        report.failure = TJobFailure::NoScriptFile;
        report.error = TempFolder() + ": " + error.message();
        return trNotRun;
    }
    const TKXProfile& profile = *Profiles->Items(profileIndex);
    const std::string script = ExpandPlaceholders(inputFile, outputFolder, profile.Script, true);

    // On a refusal, resultFiles holds the names up to and including the refused one.
    resultFiles.clear();
    for (const std::string& pattern : profile.ResultFileNames) {
        resultFiles.push_back(ExpandPlaceholders(inputFile, outputFolder, pattern, false));
        if (refuse(resultFiles.back(), inputFile, batch, report))
            return trNotRun;
    }

    const std::string bytes = ScriptHeader + script;
    const std::error_code writeError = file.WriteAll(bytes);
    // Closed before the run so the interpreter reads the whole script.
    file.Close();
    if (writeError) {
        report.failure = TJobFailure::ScriptNotWritten;
        report.error = writeError.message();
        return trNotRun;
    }
    // The log gets the heading, the script itself and an 80-dash rule.
    ProcessOutput(Appstrings.Strings(TAppText::ScriptHeading) + bytes + "\n" +
                  std::string(80, '-') + "\n");
    // Cleared so that text found afterwards can only come from this run's failed system call.
    ProcessByFfmpeg->ErrorText.clear();
    const TTranscodeResult result = RunScript(inputFile, outputFolder.path, file.Path());
    if (result == trScriptFailed) {
        // The runner leaves its text only when a system call failed; the exit code is then old.
        report.error = ProcessByFfmpeg->ErrorText;
        report.failure = report.error.empty() ? TJobFailure::ExitCode : TJobFailure::ScriptNotRun;
        report.exitCode = report.error.empty() ? ProcessByFfmpeg->ExitCode : 0;
    }
    return result;
}

// Any spelling that reaches a file of the batch counts: the tool would overwrite it.
bool TTranscoder::refuse(const std::string& result, const std::string& inputFile,
                         const TBatchFiles& batch, TJobReport& report) {
    // The first match decides: the source itself, then the batch's sources, then earlier results;
    // Find supplies the batch's spelling of the clashing file.
    std::optional<std::string> other;
    if (SameFile(result, inputFile)) {
        report.failure = TJobFailure::ResultIsSource;
        other = inputFile;
    } else if ((other = batch.sources.Find(result))) {
        report.failure = TJobFailure::ResultIsListedSource;
    } else if ((other = batch.results.Find(result))) {
        report.failure = TJobFailure::ResultOfEarlierJob;
    } else {
        return false;
    }
    report.result = result;
    report.other = *other;
    // Only the earlier-result text takes %s, filled with that file; both source clashes share the
    // same-names text.
    const std::string text =
        report.failure == TJobFailure::ResultOfEarlierJob
            ? StringReplaceAll(Appstrings.Strings(TAppText::EarlierResultError), "%s", *other)
            : Appstrings.Strings(TAppText::SameNamesError);
    // Appended, not joined with "+": GCC 12 warns falsely (-Wrestrict) at -O3.
    ProcessOutput(std::string("\n").append(text).append("\n"));
    return true;
}

std::string TTranscoder::MakeScriptFileName() {
    // Returns the first name that stat does not find; it creates nothing.
    int number = 0;
    struct stat st {};
    while (::stat(scriptName(number).c_str(), &st) == 0)
        ++number;
    return scriptName(number);
}

TTranscodeResult TTranscoder::RunScript(const std::string&, const std::string&,
                                        const std::string& scriptFile) {
    // The runner removes this file only in the case it documents for OrphanedFile.
    ProcessByFfmpeg->OrphanedFile = scriptFile;
    const HRESULT hr = ProcessByFfmpeg->Run({Interpreter, scriptFile}, true);
    // A stopped run leaves ExitCode 0, so it counts as trDone.
    return (FAILED(hr) || ProcessByFfmpeg->ExitCode != 0) ? trScriptFailed : trDone;
}

// Nothing is reported before a Duration line has been parsed or for a line without a time; for
// example, 50 s of 200 s gives 50*100/200+0.5=25.5, truncated to 25.
void TTranscoder::ProcessProgress(int, double seconds, bool* stop) {
    const double duration = ProcessByFfmpeg->Duration;
    if (!CallBack || duration == 0.0 || seconds < 0)
        return;
    // Absurd times would overflow the conversion; clamp them to the int range.
    const double percent = seconds * 100.0 / duration + 0.5;
    const int whole = percent >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(percent);
    *stop = !CallBack->ReportProgress(whole);
}

void TTranscoder::ProcessOutput(std::string chunk) {
    // Without a callback the output is dropped.
    if (CallBack)
        CallBack->ReportOutput(std::move(chunk));
}
