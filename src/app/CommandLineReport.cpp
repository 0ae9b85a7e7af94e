#include "app/CommandLineReport.h"

#include "app/CommandLinePaths.h"
#include "app/ListViewState.h"
#include "appstrings/Appstrings.h"
#include "platform/StderrLine.h"
#include "ui/GroupedListView.h"
#include "ui/QtText.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// JSON spelling keeps a title with a line break or a quote on the one line, and tells where it
// ends.
std::string QuotedTitles(const QStringList& titles) {
    return QJsonDocument(QJsonArray::fromStringList(titles))
        .toJson(QJsonDocument::Compact)
        .toStdString();
}

std::string UnmatchedWhat(const TCommandLineOutcome& outcome) {
    return "-p titles that match no profile in the interface language " + outcome.LanguageCode;
}

std::string NoJobReason(const TCommandLineOutcome& outcome) {
    if (outcome.NoProfileTicked && outcome.NoSourceListed) {
        return "no profile is ticked and no source file is listed";
    }
    return outcome.NoProfileTicked ? "no profile is ticked" : "no source file is listed";
}

} // namespace

void TellCommandLineOutcome(const TCommandLineOutcome& outcome) {
    const bool unmatched = !outcome.UnmatchedTitles.isEmpty();
    if (outcome.StartsBatch && (outcome.NoProfileTicked || outcome.NoSourceListed)) {
        const std::string titles =
            unmatched ? "; " + UnmatchedWhat(outcome) + ": " + QuotedTitles(outcome.UnmatchedTitles)
                      : std::string();
        WriteStderrLine("-r starts no job", NoJobReason(outcome) + titles);
    } else if (unmatched) {
        WriteStderrLine(UnmatchedWhat(outcome), QuotedTitles(outcome.UnmatchedTitles));
    }
}

void TellCommandLineOutcome(const TGroupedListView& profiles, int sourceCount, bool startsBatch) {
    TCommandLineOutcome outcome;
    if (const std::optional<std::string>& selection = CommandLineSelection()) {
        outcome.UnmatchedTitles = UnmatchedSelection(profiles, Q(*selection));
    }
    outcome.LanguageCode = LanguageCode;
    outcome.StartsBatch = startsBatch;
    outcome.NoProfileTicked = profiles.CheckedCount() == 0;
    outcome.NoSourceListed = sourceCount == 0;
    TellCommandLineOutcome(outcome);
}
