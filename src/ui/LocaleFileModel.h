#pragma once

#include <QDateTime>
#include <QIdentityProxyModel>
#include <QString>

class QFileDialog;

// The file dialog's list with its sizes and dates written in Qt's default locale, which follows
// the interface language; the file system model writes them in the user's locale, whatever
// language the program speaks. Sizes count in units of 1024 bytes with the names the locale
// gives them.
class TLocaleFileModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

// A file's size and date as the list writes them.
QString LocaleSizeText(qint64 bytes);
QString LocaleDateText(const QDateTime& modified);

// Puts a TLocaleFileModel, owned by the dialog, between the dialog's views and its files.
void ShowInDefaultLocale(QFileDialog& dialog);
