#pragma once

#include <QString>

#include <functional>
#include <string>

// Time texts and shortening rules of the progress display, free of any window so that they can
// be checked on their own. Date-times are days as a floating-point number (one hour is 1/24).

double Now();

// "n:ss" below one hour, "h:nn:ss" from one hour on; the hours keep counting past a day.
std::string FormatDuration(double span);
std::string ElapsedText(double start);
// The whole duration that the time spent so far suggests, "?" at 0 % and from 100 % on.
std::string EstimatedTotalText(double start, double percent);

// Pass-aware job percent: a drop of the tool's percent starts the next pass, and the passes
// share the 0..100 of the job bar.
int PassAwareProgress(int percent, int& passIndex, int& lastProgress, int jobPasses);

// Batch bar: where job `job` starts, and how far a job percent moves it, for `jobs` jobs.
int BatchStartPosition(int job, int sourceRows, int checkedProfiles);
int BatchPosition(int startTag, int jobPercent, int sourceRows, int checkedProfiles);

// Shortens the middle of `text` (head and tail kept) with "..." until `width` of it is at most
// `limit`; cutAfterHead drops the start of the middle, otherwise its end.
QString FitTextToWidth(const QString& text, bool cutAfterHead, int headLength, int tailLength,
                       int limit, const std::function<int(const QString&)>& width);
