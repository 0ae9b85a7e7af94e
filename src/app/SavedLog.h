#pragma once

#include <optional>
#include <string>

class QDateTime;

// Where the log of a batch is saved before the program closes itself or powers the machine
// down: "Ostrel Software/Ostrel Transcoder" in the user's documents folder; none when there is
// no documents folder.
std::optional<std::string> SavedLogFolder();

// The saved log's file name for that moment: the date and time in the user's short date and
// long time formats, then "_KorvexDebug.txt", made valid as a file name.
std::string SavedLogFileName(const QDateTime& when);
