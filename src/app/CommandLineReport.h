#pragma once

#include <QString>
#include <QStringList>

#include <string>

class TGroupedListView;

// What the command line asked for and will not get, before the batch it may start.
struct TCommandLineOutcome {
    // The -p text as given, and why it selects nothing whatever the profiles are (empty when it
    // reads).
    std::string selection;
    std::string selectionFault;
    // The -p titles that match no profile of the interface language, in their order.
    QStringList unmatchedTitles;
    std::string languageCode;
    // -r was given, and the lists as they stand when it starts the batch.
    bool startsBatch = false;
    bool noProfileTicked = false;
    bool noSourceListed = false;
};

// Tells it in one line on stderr, when there is anything to tell: a start that can run no job
// names its reason, and with it a -p that does not read or the unmatched titles.
void TellCommandLineOutcome(const TCommandLineOutcome& outcome);

// Writes that line for the main window's lists, as the constructor leaves them, and the -p
// selection of the command line.
void TellCommandLineOutcome(const TGroupedListView& profiles, int sourceCount, bool startsBatch);
