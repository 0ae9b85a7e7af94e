#include "StyleManager.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>

bool TStyleManager::TrySetStyle(const QString& name, bool showErrorDialog) {
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application)
        return false;
    QFile sheet(QStringLiteral(":/styles/") + name + QStringLiteral(".qss"));
    if (name.isEmpty() || !sheet.open(QIODevice::ReadOnly)) {
        if (showErrorDialog)
            QMessageBox::critical(nullptr, QString(),
                                  QStringLiteral("Style '%1' not found.").arg(name));
        return false;
    }
    application->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    return true;
}
