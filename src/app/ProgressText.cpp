/*
 * Turns the clock into day-based date-times, formats durations, maps job and batch percents onto
 * the two progress bars, and shortens texts to a width. Both batch functions divide by the same
 * JobCount, so a start position and the steps added to it stay consistent.
 */
#include "app/ProgressText.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

constexpr double MillisecondsPerDay = 24.0 * 60 * 60 * 1000;

// A zero divisor (no rows or no ticked profile) cannot occur during a batch; treat it as one job.
int JobCount(int sourceRows, int checkedProfiles) {
    const long long jobs = static_cast<long long>(sourceRows) * checkedProfiles;
    // Example: 3 rows and 4 ticked profiles give 12 jobs. A product that overflows int is also
    // treated as one job.
    return jobs > 0 && jobs <= INT32_MAX ? static_cast<int>(jobs) : 1;
}

} // namespace

double Now() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return static_cast<double>(ms) / MillisecondsPerDay;
}

std::string FormatDuration(double span) {
    // Example: 3725 seconds, given as days, rounds to 3725000 ms; that is hours 1, minutes 2,
    // seconds 5, shown as "1:02:05". A negative span shows as "0:00".
    long long ms = std::llround(span * MillisecondsPerDay);
    if (ms < 0) {
        ms = 0;
    }
    const long long seconds = ms / 1000;
    const long long hours = seconds / 3600;
    const int minutes = static_cast<int>(seconds / 60 % 60);
    const int secs = static_cast<int>(seconds % 60);
    char text[40];
    if (hours == 0) {
        std::snprintf(text, sizeof text, "%d:%02d", minutes, secs);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02d:%02d", hours, minutes, secs);
    }
    return text;
}

std::string ElapsedText(double start) {
    return FormatDuration(Now() - start);
}

std::string EstimatedTotalText(double start, double percent) {
    if (percent <= 0 || percent >= 100) {
        return "?";
    }
    // Example: two minutes spent at 25 % scale by 100/25 to an estimate of "8:00".
    return FormatDuration((Now() - start) * 100 / percent);
}

int PassAwareProgress(int percent, int& passIndex, int& lastProgress, int jobPasses) {
    if (percent < lastProgress) {
        ++passIndex;
    }
    lastProgress = percent;
    const int passes = jobPasses > 0 ? jobPasses : 1;
    // Example with two passes and passIndex 1: 60 % gives 30. A drop to 10 % moves to pass 2 and
    // gives (100 + 10) / 2 = 55.
    return ((passIndex - 1) * 100 + percent) / passes;
}

int BatchStartPosition(int job, int sourceRows, int checkedProfiles) {
    return job * 100 / JobCount(sourceRows, checkedProfiles);
}

int BatchPosition(int startTag, int jobPercent, int sourceRows, int checkedProfiles) {
    // Integer division: with 12 jobs, job 5 starts at 500 / 12 = 41, and its 50 % adds 50 / 12 =
    // 4, giving 45.
    return startTag + jobPercent / JobCount(sourceRows, checkedProfiles);
}

QString FitTextToWidth(const QString& text, bool cutAfterHead, int headLength, int tailLength,
                       int limit, const std::function<int(const QString&)>& width) {
    int middle = static_cast<int>(text.size()) - headLength - tailLength;
    if (middle <= 0) {
        return text;
    }
    const QString dots = QStringLiteral("...");
    const QString head = headLength > 0 ? text.left(headLength) : QString();
    const QString tail = tailLength > 0 ? text.right(tailLength) : QString();
    QString current = text;
    int cut = 0;
    // Each step keeps one character less of the middle. The loop also stops once the middle is
    // used up, even if the text is still too wide.
    while (width(current) > limit && middle != 0) {
        ++cut;
        if (cutAfterHead) {
            current = head + dots + text.mid(headLength + cut);
        } else {
            current = text.left(headLength + middle - 1) + dots + tail;
        }
        --middle;
    }
    return current;
}
