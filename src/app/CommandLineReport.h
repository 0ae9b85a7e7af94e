#pragma once

#include <QString>
#include <QStringList>

#include <string>

class TGroupedListView;

// What the command line asked for and will not get, before the batch it may start.
struct TCommandLineOutcome {
    // The -p titles that match no profile of the interface language, in their order.
    QStringList UnmatchedTitles;
    std::string LanguageCode;
    // -r was given, and the lists as they stand when it starts the batch.
    bool StartsBatch = false;
    bool NoProfileTicked = false;
    bool NoSourceListed = false;
};

// Tells it in one line on stderr, when there is anything to tell: a start that can run no job
// names its reason, and the unmatched titles with it.
void TellCommandLineOutcome(const TCommandLineOutcome& outcome);

// Writes that line for the main window's lists, as the constructor leaves them, and the -p
// selection of the command line.
void TellCommandLineOutcome(const TGroupedListView& profiles, int sourceCount, bool startsBatch);
