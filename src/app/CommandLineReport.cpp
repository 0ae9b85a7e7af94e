#include "app/CommandLineReport.h"

#include "app/CommandLinePaths.h"
#include "app/ListViewState.h"
#include "appstrings/Appstrings.h"
#include "platform/StderrLine.h"
#include "ui/GroupedListView.h"
#include "ui/QtText.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <utility>

namespace {

// JSON spelling keeps a title with a line break or a quote on the one line, and tells where it
// ends.
std::string QuotedTitles(const QStringList& titles) {
    return S(QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(titles)).toJson(QJsonDocument::Compact)));
}

// What is wrong with the -p, as the "what" and the "reason" of a line; both empty when nothing
// is.
std::pair<std::string, std::string> SelectionFault(const TCommandLineOutcome& outcome) {
    if (!outcome.selectionFault.empty()) {
        return {"-p '" + outcome.selection + "'", outcome.selectionFault};
    }
    if (!outcome.unmatchedTitles.isEmpty()) {
        return {"-p titles that match no profile in the interface language " + outcome.languageCode,
                QuotedTitles(outcome.unmatchedTitles)};
    }
    return {};
}

std::string NoJobReason(const TCommandLineOutcome& outcome) {
    if (outcome.noProfileTicked && outcome.noSourceListed) {
        return "no profile is ticked and no source file is listed";
    }
    return outcome.noProfileTicked ? "no profile is ticked" : "no source file is listed";
}

} // namespace

void TellCommandLineOutcome(const TCommandLineOutcome& outcome) {
    const auto [what, reason] = SelectionFault(outcome);
    if (outcome.startsBatch && (outcome.noProfileTicked || outcome.noSourceListed)) {
        const std::string selection = what.empty() ? std::string() : "; " + what + ": " + reason;
        WriteStderrLine("-r starts no job", NoJobReason(outcome) + selection);
    } else if (!what.empty()) {
        WriteStderrLine(what, reason);
    }
}

void TellCommandLineOutcome(const TGroupedListView& profiles, int sourceCount, bool startsBatch) {
    TCommandLineOutcome outcome;
    // An empty -p is the empty selection that the settings start with: nothing is ticked, and
    // nothing is wrong with it.
    const std::optional<std::string>& selection = CommandLineSelection();
    if (selection && !selection->empty()) {
        outcome.selection = *selection;
        outcome.selectionFault = S(StateTextFault(Q(*selection)));
        outcome.unmatchedTitles = UnmatchedSelection(profiles, Q(*selection));
    }
    outcome.languageCode = LanguageCode;
    outcome.startsBatch = startsBatch;
    outcome.noProfileTicked = profiles.CheckedCount() == 0;
    outcome.noSourceListed = sourceCount == 0;
    TellCommandLineOutcome(outcome);
}
