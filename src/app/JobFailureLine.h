#pragma once

#include "engine/Transcoder.h"

#include <string>

// Why a job failed, could not run or was cancelled, in the one line that both the log window and
// a -r -x batch's stderr get: "Korvex: <source>, profile "<title>": <reason>", here without its
// line end. The log shows it after the job's own output, so that the user sees the reason where
// the tool's last words stand, and a calling script learns the same.
std::string JobFailureLine(const std::string& source, const std::string& profileTitle,
                           const TJobReport& report, bool cancelled);
// Writes that line to stderr.
void TellJobFailure(const std::string& source, const std::string& profileTitle,
                    const TJobReport& report, bool cancelled);
// Tells stderr in the same form that the job's script has ended and the job waits for the
// processes that it left running.
void TellJobWaits(const std::string& source, const std::string& profileTitle);
