#include "app/SavedLog.h"

#include "platform/Misc.h"
#include "platform/Paths.h"
#include "platform/SpecialFolders.h"
#include "ui/QtText.h"

#include <QDateTime>
#include <QLocale>

namespace {

// The locale's long time format without its time-zone field: the name then ends in the time
// of day (with its AM/PM suffix), as the user reads the time elsewhere on the desktop.
QString TimeOfDayFormat(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString kept;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        }
        if (quoted || c != QLatin1Char('t')) {
            kept += c;
        }
    }
    return kept.trimmed();
}

} // namespace

std::optional<std::string> SavedLogFolder() {
    const auto documents = SpecialFolderPath(CSIDL_PERSONAL);
    if (!documents) {
        return std::nullopt;
    }
    return IncludeTrailingPathDelimiter(*documents) + "Ostrel Software/Ostrel Transcoder";
}

std::string SavedLogFileName(const QDateTime& when) {
    const QLocale locale = QLocale::system();
    const QString format =
        locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + TimeOfDayFormat(locale);
    return MakeValidFileName(S(locale.toString(when, format)) + "_KorvexDebug.txt");
}
