/*
 * Loads a style sheet from the resources by name and applies it to the whole application. Failure
 * is reported by the return value and, if asked, by a message box.
 */
#include "ui/StyleManager.h"

#include "ui/Dialogs.h"

#include <QApplication>
#include <QFile>

bool TStyleManager::TrySetStyle(const QString& name, bool showErrorDialog) {
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application)
        return false;
    QFile sheet(QStringLiteral(":/styles/") + name + QStringLiteral(".qss"));
    // The short-circuit means an empty name is refused without ever opening ":/styles/.qss".
    if (name.isEmpty() || !sheet.open(QIODevice::ReadOnly)) {
        if (showErrorDialog)
            Dialogs::MessageBox(nullptr, QMessageBox::Critical, QString(),
                                QStringLiteral("Style '%1' not found.").arg(name), QMessageBox::Ok);
        return false;
    }
    application->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    return true;
}
