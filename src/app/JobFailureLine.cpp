/*
 * Turns a job's TJobReport into a one-line message that names the source and the profile, and
 * either returns it or writes it to stderr. what() builds the first part and reason() picks the
 * second from the failure kind. JobFailureLine and TellJobFailure format the same pair, so a
 * returned line and a printed line read alike.
 */
#include "app/JobFailureLine.h"

#include "engine/ProcessByFfmpeg.h"
#include "platform/StderrLine.h"

namespace {

// The shell's own codes for a command that it could not start.
std::string exitReason(const TJobReport& report) {
    // Example: exit code 127 gives "the tool ended with exit code 127: a program that the script
    // runs was not found", while a code such as 1 gets no suffix.
    const std::string code = "the tool ended with exit code " + std::to_string(report.exitCode);
    switch (report.exitCode) {
    case 126:
        return code + ": a program that the script runs could not be run";
    case 127:
        return code + ": a program that the script runs was not found";
    default:
        return code;
    }
}

std::string linkReason(const TJobReport& report) {
    const std::string link = "the result " + report.result + " is a symbolic link";
    // An empty report.other leaves out the link's target, giving "... is a symbolic link, and the
    // tool would write through it".
    return (report.other.empty() ? link : link + " to " + report.other) +
           ", and the tool would write through it";
}

std::string reason(const TJobReport& report, bool cancelled) {
    switch (report.failure) {
    case TJobFailure::None:
        // With no failure kind recorded, the cancelled flag alone picks the word.
        return cancelled ? "cancelled" : "failed";
    case TJobFailure::NoProfile:
        return "no such profile";
    case TJobFailure::SourceNotUtf8:
        return "the source path holds bytes that are not UTF-8, and such a file cannot be "
               "converted";
    case TJobFailure::OutputFolderNotUtf8:
        return "the output folder " + report.other +
               " holds bytes that are not UTF-8, and no result can be written there";
    case TJobFailure::SourceMissing:
        return "the source file does not exist";
    case TJobFailure::SourceUnreachable:
        return "the source file cannot be reached: " + report.error;
    case TJobFailure::SourceIsFolder:
        return "the source is a folder, not a file";
    case TJobFailure::SourceNotAFile:
        return "the source is not a regular file";
    case TJobFailure::OutputFolderMissing:
        return "the output folder " + report.other + " does not exist";
    case TJobFailure::OutputFolderNotAFolder:
        return "the output folder " + report.other + " is not a folder";
    case TJobFailure::OutputFolderNotWritable:
        return "the output folder " + report.other + " cannot be written: " + report.error;
    case TJobFailure::NoScriptFile:
        return "no script file can be made in " + report.error;
    case TJobFailure::ResultIsSource:
        return "the result " + report.result + " is the source file itself";
    case TJobFailure::ResultIsListedSource:
        return "the result " + report.result + " is the listed source file " + report.other;
    case TJobFailure::ResultOfEarlierJob:
        return "the result " + report.result + " would overwrite " + report.other +
               ", made by an earlier job of this batch";
    case TJobFailure::ResultIsLink:
        return linkReason(report);
    case TJobFailure::ScriptNotWritten:
        return "the script file cannot be written: " + report.error;
    case TJobFailure::ScriptNotRun:
        return "the script cannot be run: " + report.error;
    case TJobFailure::ExitCode:
        return exitReason(report);
    }
    // Reached only for a failure value outside the listed cases, since every case above returns.
    return "failed";
}

std::string what(const std::string& source, const std::string& profileTitle) {
    return source + ", profile \"" + profileTitle + "\"";
}

} // namespace

std::string JobFailureLine(const std::string& source, const std::string& profileTitle,
                           const TJobReport& report, bool cancelled) {
    std::string line = StderrLine(what(source, profileTitle), reason(report, cancelled));
    // Drops the last character of StderrLine's result, the same step TellDesktopFailure takes
    // before it hands a line to the log window.
    line.pop_back();
    return line;
}

void TellJobFailure(const std::string& source, const std::string& profileTitle,
                    const TJobReport& report, bool cancelled) {
    WriteStderrLine(what(source, profileTitle), reason(report, cancelled));
}

void TellJobWaits(const std::string& source, const std::string& profileTitle) {
    // The reason is TProcessByFfmpeg's OthersStillRunLine, so this line names the job in the same
    // form as a failure line.
    WriteStderrLine(what(source, profileTitle), TProcessByFfmpeg::OthersStillRunLine);
}
