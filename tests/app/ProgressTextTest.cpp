/*
 * Unit tests for the progress-text helpers, using fixed inputs and known answers. FormatDuration,
 * EstimatedTotalText and ElapsedText turn time spans and start stamps into clock texts.
 * PassAwareProgress carries a pass number and the last percent between calls through references.
 * The batch helpers place the batch bar. FitTextToWidth is given Chars as its width function, so
 * every width in these tests is a count of characters.
 */
#include "app/ProgressText.h"
#include "ui/QtText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Readable failure messages for texts.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << S(text) << '"';
}

namespace {

// Spans are fractions of a day, so one second is 1/86400; 3600 of them make "1:00:00".
constexpr double Second = 1.0 / 86400;

// 59.9 s gives "0:59", so part seconds are dropped, not rounded. Hours do not wrap at 24, and a
// negative span clamps to "0:00".
TEST(FormatDuration, UsesMinutesBelowAnHourAndCountsWholeHoursAfter) {
    const struct {
        double span;
        const char* text;
    } cases[] = {
        {0, "0:00"},
        {59.9 * Second, "0:59"},
        {(59 * 60 + 59) * Second, "59:59"},
        {3600 * Second, "1:00:00"},
        {(3600 + 2 * 60 + 3) * Second, "1:02:03"},
        {25 * 3600 * Second, "25:00:00"},
        {-5 * Second, "0:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDuration(c.span), c.text) << c.span / Second << " s";
    }
}

// At 50% after one minute the total is 60 / 0.5 = 120 s, which is "2:00". Percents at or beyond
// either end give "?".
TEST(EstimatedTotalText, IsUnknownAtTheEndsAndScalesTheTimeSpent) {
    const double aMinuteAgo = Now() - 60 * Second;
    for (double percent : {-1.0, 0.0, 100.0, 150.0}) {
        EXPECT_EQ(EstimatedTotalText(aMinuteAgo, percent), "?") << percent;
    }
    EXPECT_EQ(EstimatedTotalText(aMinuteAgo, 50), "2:00");
    EXPECT_EQ(ElapsedText(aMinuteAgo), "1:00");
}

// Each pass gets half the bar: 25 becomes 12 after truncation and 100 becomes 50. The drop to 0
// starts pass 2 at 50, and 50 there becomes 75.
TEST(PassAwareProgress, SpreadsTwoPassesOverTheJobBar) {
    int passIndex = 1;
    int lastProgress = -1;
    std::vector<int> shown;
    for (int percent : {0, 25, 50, 100, 0, 50, 100}) {
        shown.push_back(PassAwareProgress(percent, passIndex, lastProgress, 2));
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 12, 25, 50, 50, 75, 100}));
    EXPECT_EQ(passIndex, 2);
}

// With a pass count of 1, the drop from 60 to 10 still starts pass 2, so the result goes past 100:
// 100 + 10 = 110.
TEST(PassAwareProgress, EveryDropCountsAsANewPassEvenBeyondThePassCount) {
    int passIndex = 1;
    int lastProgress = -1;
    EXPECT_EQ(PassAwareProgress(60, passIndex, lastProgress, 1), 60);
    EXPECT_EQ(PassAwareProgress(10, passIndex, lastProgress, 1), 110);
    EXPECT_EQ(passIndex, 2);
}

// The numbers fit a start of index * 100 / jobs, truncated (2*100/3 = 66, 2*100/6 = 33), plus the
// job's percent divided by the jobs (50/6 = 8, so 41).
TEST(BatchBar, MovesInIntegerStepsPerJob) {
    EXPECT_EQ(BatchStartPosition(0, 3, 1), 0);
    EXPECT_EQ(BatchStartPosition(1, 3, 1), 33);
    EXPECT_EQ(BatchStartPosition(2, 3, 1), 66);
    // Six jobs: the third starts at 33, half of it adds 8.
    EXPECT_EQ(BatchStartPosition(2, 3, 2), 33);
    EXPECT_EQ(BatchPosition(33, 50, 3, 2), 41);
    EXPECT_EQ(BatchPosition(0, 100, 1, 1), 100);
}

int Chars(const QString& text) {
    return static_cast<int>(text.size());
}

// The head is 18 characters, which leaves 12 for the middle at width 30: "A very lo" and then
// "...".
TEST(FitTextToWidth, CutsTheEndOfTheMiddleAndKeepsTheHead) {
    const QString head = QStringLiteral("42% [1:05/2:35] - ");
    const QString text = head + QStringLiteral("A very long profile title");
    const QString fitted = FitTextToWidth(text, false, head.size(), 0, 30, Chars);
    EXPECT_EQ(fitted, head + QStringLiteral("A very lo..."));
    EXPECT_LE(fitted.size(), 30);
}

// The head takes 16 characters and the kept tail ")" takes 1, leaving 15 at width 32: "..." plus
// the last 12 characters of the path.
TEST(FitTextToWidth, CutsTheStartOfAPathAndKeepsTheFileNameAndParenthesis) {
    const QString head = QStringLiteral("5% [0:01/0:20] (");
    const QString text = head + QStringLiteral("/home/user/videos/clip.mp4)");
    const QString fitted = FitTextToWidth(text, true, head.size(), 1, 32, Chars);
    EXPECT_EQ(fitted, head + QStringLiteral("...eos/clip.mp4)"));
}

// At width 0 the whole middle becomes "..." from either side. With a head of all 12 characters and
// no tail there is no middle, so the text comes back whole.
TEST(FitTextToWidth, LeavesFittingTextAloneAndStopsAtTheFullCut) {
    const QString text = QStringLiteral("head:middle)");
    EXPECT_EQ(FitTextToWidth(text, true, 5, 1, 100, Chars), text);
    EXPECT_EQ(FitTextToWidth(text, true, 5, 1, 0, Chars), QStringLiteral("head:...)"));
    EXPECT_EQ(FitTextToWidth(text, false, 5, 1, 0, Chars), QStringLiteral("head:...)"));
    EXPECT_EQ(FitTextToWidth(text, false, 12, 0, 0, Chars), text);
}

} // namespace
