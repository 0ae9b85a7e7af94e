#pragma once

#include "engine/KXProfile.h"
#include "engine/ProcessByFfmpeg.h"
#include "engine/ProcessByFfmpegCallback.h"
#include "engine/TranscoderCallBack.h"
#include "platform/FileIdentity.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct _xmlNode;

// The result of one job, with the values that the batch worker compares.
enum TTranscodeResult : int {
    // The script ended with exit code 0, or it was stopped on request.
    trDone = 0,
    // The script was written, but could not be run or ended with another exit code.
    trScriptFailed = 1,
    // Nothing ran: no such profile, a source path or output folder that is not valid UTF-8, a
    // source that is no regular file, an output folder that cannot be written, no script file, a
    // result name that stands for the source file (or another source of the batch, or a result
    // of an earlier job of the batch) or that is a symbolic link, or a script not written in full.
    trNotRun = -1,
};

// Why a job did not succeed, beside its result value: what a caller tells the user.
enum class TJobFailure {
    None,
    // trNotRun
    NoProfile,
    // The path holds bytes that are not UTF-8: the script, the log and the tool's arguments are
    // UTF-8 text, where such a name cannot stand for its file.
    SourceNotUtf8,
    OutputFolderNotUtf8,
    // The tool would fail on the source, or read something that is no file to convert; one that
    // does not read it would make a result of nothing.
    SourceMissing,
    SourceUnreachable,
    SourceIsFolder,
    SourceNotAFile,
    // No result could be written.
    OutputFolderMissing,
    OutputFolderNotAFolder,
    OutputFolderNotWritable,
    NoScriptFile,
    ResultIsSource,
    ResultIsListedSource,
    ResultOfEarlierJob,
    // The tool would write through the link into the file it points to, wherever that is: in a
    // shared output folder another user can plant one.
    ResultIsLink,
    ScriptNotWritten,
    // trScriptFailed
    ScriptNotRun,
    ExitCode,
};

// What a job says about how it ended, for the user; its result value stays the one to compare.
struct TJobReport {
    TJobFailure failure = TJobFailure::None;
    // The result name that was refused, and the file it stands for: the listed source or the
    // earlier job's result, as the batch named it, or where the link points as it is written.
    // For an output folder that was refused, the folder.
    std::string result;
    std::string other;
    // The system's text for what failed: the source's or the output folder's lookup, the script
    // file or the run.
    std::string error;
    std::uint32_t exitCode = 0;
};

// A job's output folder as {OP} inserts it. A folder that the user chose may name a fixed folder
// ("{TP}/out"): its {TP}, {WT} and {TPE} are expanded once, and what that gives is inserted as it
// is. The source's own folder (results beside the source) is a path like any other, inserted as
// it is, as {IP} is: a folder named "x{TP}" is no template.
struct TOutputFolder {
    // A folder that the user chose.
    TOutputFolder(std::string folder) : path(std::move(folder)) {}
    TOutputFolder(const char* folder) : path(folder) {}
    // The folder of the source file.
    static TOutputFolder BesideSource(const std::string& source);

    // The folder on disk that {OP} names.
    std::string Folder() const;

    std::string path;
    bool besideSource = false;
};

// The files that a job of a batch must not overwrite: the files of the batch's source list, which
// a later job still reads (or an earlier one read), and the results that its earlier jobs made.
struct TBatchFiles {
    FileSet sources;
    FileSet results;
};

// The job runner: owns the profile model, reads the profile files into it, and runs one job (a
// profile applied to a source file) as a temporary shell script.
class TTranscoder : public TProcessByFfmpegCallback {
public:
    TTranscoder();
    ~TTranscoder();
    TTranscoder(const TTranscoder&) = delete;
    TTranscoder& operator=(const TTranscoder&) = delete;

    void ProcessProgress(int frame, double seconds, bool* stop) override;
    void ProcessOutput(std::string chunk) override;

    // resultFiles receives the expanded result names.
    TTranscodeResult Transcode(const std::string& inputFile, const std::string& outputFolder,
                               int profileIndex, std::vector<std::string>& resultFiles);
    // A job of a batch: a result that is any of the batch's files is refused as the input itself
    // is. report says why the job did not succeed.
    TTranscodeResult Transcode(const std::string& inputFile, const TOutputFolder& outputFolder,
                               int profileIndex, std::vector<std::string>& resultFiles,
                               const TBatchFiles& batch, TJobReport& report);
    // The first script name in the temporary folder that does not exist yet.
    std::string MakeScriptFileName();
    // trDone or trScriptFailed.
    TTranscodeResult RunScript(const std::string& inputFile, const std::string& outputFolder,
                               const std::string& scriptFile);

    static std::string ExpandPlaceholders(const std::string& inputFile,
                                          const TOutputFolder& outputFolder,
                                          const std::string& text, bool scriptMode);

    // Profile files. Every failure is absorbed: the file, group or profile concerned is skipped.
    bool LoadProfileFile(const std::string& path);
    // The same for a document already in memory; url names it for relative references.
    bool LoadProfileDocument(std::string_view bytes, const std::string& url);
    // The same, with why the file added no profile (the parser's reason, with its line where
    // it gives one), or empty when it added one.
    bool LoadProfileFile(const std::string& path, std::string& problem);
    bool LoadProfileDocument(std::string_view bytes, const std::string& url, std::string& problem);
    bool ParseGroup(TKXSection* section, _xmlNode* group);
    // The first section of Sections with the same set of (language, text) titles, or -1. It
    // looks the set up in an index of the sections, which takes in the sections appended since
    // the last call and is built anew after any other change of the list.
    int FindSection(const TKXSection* section) const;
    bool ParseProfile(TKXProfile* profile, _xmlNode* element);

    std::unique_ptr<TKXProfiles> Profiles;
    std::unique_ptr<TKXSections> Sections;
    TTranscoderCallBack* CallBack = nullptr;
    std::unique_ptr<TProcessByFfmpeg> ProcessByFfmpeg;

private:
    // Refuses a result name that stands for a file of the batch (and tells the log), or that is a
    // symbolic link; fills report.
    bool refuse(const std::string& result, const std::string& inputFile, const TBatchFiles& batch,
                TJobReport& report);
    void indexSections() const;
    bool loadRoot(_xmlNode* root, std::string& problem);
    void loadGroup(_xmlNode* group);
    void loadProfile(_xmlNode* element, TKXSection* section);

    // The index of the first section of every title set, over the first indexedSections_, as
    // the list stood at its Reorders() count indexedReorders_.
    mutable std::unordered_map<std::string, int32_t> sectionsByTitles_;
    mutable int32_t indexedSections_ = 0;
    mutable uint64_t indexedReorders_ = 0;
};

// The program's one job runner, created and deleted by the main window.
extern TTranscoder* Transcoder;
