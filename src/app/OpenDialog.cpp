/*
 * Builds a Qt file dialog from Filter, Options and Title each time Execute runs, and keeps the
 * chosen files in Files. Of the options, only multi-select and sizing change the dialog.
 */
#include "app/OpenDialog.h"

#include "ui/Dialogs.h"

#include <QFileDialog>

TOpenDialog::TOpenDialog(QObject* owner) : QObject(owner) {}

// Each pair of parts makes one filter, and a last part without a partner is dropped. Example:
// "Video|*.mp4;*.mkv|All|*.*" gives "Video (*.mp4 *.mkv)" and "All (*.*)".
QStringList TOpenDialog::NameFilters(const QString& vclFilter) {
    const QStringList parts = vclFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns =
            parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        filters.append(QStringLiteral("%1 (%2)").arg(parts[i], patterns));
    }
    return filters;
}

bool TOpenDialog::Execute(QWidget* parent) {
    QFileDialog dialog(parent, Title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode((Options & ofAllowMultiSelect) ? QFileDialog::ExistingFiles
                                                      : QFileDialog::ExistingFile);
    dialog.setNameFilters(NameFilters(Filter));
    dialog.setSizeGripEnabled((Options & ofEnableSizing) != 0);
    const std::optional<QStringList> chosen = Dialogs::ChooseFiles(dialog);
    // A cancelled dialog leaves Files as it was.
    if (!chosen)
        return false;
    Files = *chosen;
    return !Files.isEmpty();
}
