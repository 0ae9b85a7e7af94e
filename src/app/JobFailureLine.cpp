#include "app/JobFailureLine.h"

#include "engine/ProcessByFfmpeg.h"
#include "platform/StderrLine.h"

namespace {

std::string exitReason(const TJobReport& report) {
    const std::string code = "the tool ended with exit code " + std::to_string(report.exitCode);
    return report.sourceMissing ? "the source file does not exist; " + code : code;
}

std::string reason(const TJobReport& report, bool cancelled) {
    switch (report.failure) {
    case TJobFailure::None:
        return cancelled ? "cancelled" : "failed";
    case TJobFailure::NoProfile:
        return "no such profile";
    case TJobFailure::SourceNotUtf8:
        return "the source path holds bytes that are not UTF-8, and such a file cannot be "
               "converted";
    case TJobFailure::OutputFolderNotUtf8:
        return "the output folder " + report.other +
               " holds bytes that are not UTF-8, and no result can be written there";
    case TJobFailure::NoScriptFile:
        return "no script file can be made in " + report.error;
    case TJobFailure::ResultIsSource:
        return "the result " + report.result + " is the source file itself";
    case TJobFailure::ResultIsListedSource:
        return "the result " + report.result + " is the listed source file " + report.other;
    case TJobFailure::ResultOfEarlierJob:
        return "the result " + report.result + " would overwrite " + report.other +
               ", made by an earlier job of this batch";
    case TJobFailure::ScriptNotWritten:
        return "the script file cannot be written: " + report.error;
    case TJobFailure::ScriptNotRun:
        return "the script cannot be run: " + report.error;
    case TJobFailure::ExitCode:
        return exitReason(report);
    }
    return "failed";
}

std::string what(const std::string& source, const std::string& profileTitle) {
    return source + ", profile \"" + profileTitle + "\"";
}

} // namespace

std::string JobFailureLine(const std::string& source, const std::string& profileTitle,
                           const TJobReport& report, bool cancelled) {
    std::string line = StderrLine(what(source, profileTitle), reason(report, cancelled));
    line.pop_back();
    return line;
}

void TellJobFailure(const std::string& source, const std::string& profileTitle,
                    const TJobReport& report, bool cancelled) {
    WriteStderrLine(what(source, profileTitle), reason(report, cancelled));
}

void TellJobWaits(const std::string& source, const std::string& profileTitle) {
    WriteStderrLine(what(source, profileTitle), TProcessByFfmpeg::OthersStillRunLine);
}
