/*
 * Rewrites the display text of the size and date columns of a file dialog's QFileSystemModel
 * through the default QLocale, and leaves every other column and role to the identity proxy.
 * ShowInDefaultLocale installs the proxy on a dialog, and data() formats its text with the two
 * text functions.
 */
#include "ui/LocaleFileModel.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>

namespace {

// The columns of QFileSystemModel.
constexpr int SizeColumn = 1;
constexpr int DateColumn = 3;

} // namespace

QVariant TLocaleFileModel::data(const QModelIndex& index, int role) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || files == nullptr) {
        return QIdentityProxyModel::data(index, role);
    }
    const QModelIndex file = mapToSource(index);
    // Folders keep the source model's own size text. Only files get the locale-formatted size.
    if (index.column() == SizeColumn && !files->isDir(file)) {
        return LocaleSizeText(files->size(file));
    }
    if (index.column() == DateColumn) {
        return LocaleDateText(files->lastModified(file));
    }
    return QIdentityProxyModel::data(index, role);
}

QString LocaleSizeText(qint64 bytes) {
    // Two decimals on units of 1024: 1536 bytes is 1.5 units, written as 1.50 with the locale's
    // unit name.
    return QLocale().formattedDataSize(bytes, 2, QLocale::DataSizeTraditionalFormat);
}

QString LocaleDateText(const QDateTime& modified) {
    return QLocale().toString(modified, QLocale::ShortFormat);
}

void ShowInDefaultLocale(QFileDialog& dialog) {
    // Checking the type first keeps a second call from stacking another proxy.
    if (qobject_cast<TLocaleFileModel*>(dialog.proxyModel()) == nullptr) {
        dialog.setProxyModel(new TLocaleFileModel(&dialog));
    }
}
