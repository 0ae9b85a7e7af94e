#pragma once

#include "engine/Transcoder.h"

#include <string>

// The line on stderr for a job of a -r -x batch that failed, could not run or was cancelled, so
// that a calling script learns what the log window shows: "Korvex: <source>, profile "<title>":
// <reason>".
void TellJobFailure(const std::string& source, const std::string& profileTitle,
                    const TJobReport& report, bool cancelled);
