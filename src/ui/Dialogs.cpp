#include "ui/Dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QMetaObject>

namespace {

TNextAnswer*& currentAnswer() {
    static TNextAnswer* answer = nullptr;
    return answer;
}

} // namespace

TNextAnswer::TNextAnswer(QMessageBox::StandardButton button)
    : Button(button), outer_(currentAnswer()) {
    currentAnswer() = this;
}

TNextAnswer::~TNextAnswer() {
    currentAnswer() = outer_;
}

TNextAnswer* TNextAnswer::Current() {
    return currentAnswer();
}

void TNextAnswer::Ask(const QString& title, const QString& text,
                      QMessageBox::StandardButtons buttons) {
    Asked.append({title, text, buttons});
    if (WhenAsked)
        WhenAsked();
}

namespace Dialogs {

QMessageBox::StandardButton MessageBox(QWidget* parent, QMessageBox::Icon icon,
                                       const QString& title, const QString& text,
                                       QMessageBox::StandardButtons buttons) {
    if (TNextAnswer* answer = TNextAnswer::Current()) {
        answer->Ask(title, text, buttons);
        return answer->Button;
    }
    switch (icon) {
    case QMessageBox::Critical:
        return QMessageBox::critical(parent, title, text, buttons);
    case QMessageBox::Warning:
        return QMessageBox::warning(parent, title, text, buttons);
    case QMessageBox::Question:
        return QMessageBox::question(parent, title, text, buttons);
    default:
        return QMessageBox::information(parent, title, text, buttons);
    }
}

QString ExistingDirectory(QWidget* parent, const QString& title, const QString& folder) {
    if (TNextAnswer* answer = TNextAnswer::Current()) {
        answer->Ask(title, folder);
        return answer->Files.value(0);
    }
    return QFileDialog::getExistingDirectory(parent, title, folder);
}

std::optional<QStringList> ChooseFiles(QFileDialog& dialog) {
    if (TNextAnswer* answer = TNextAnswer::Current()) {
        answer->Ask(dialog.windowTitle(), QString());
        if (answer->Files.isEmpty())
            return std::nullopt;
        return answer->Files;
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFiles();
}

int ShowModal(QDialog& form) {
    if (TNextAnswer* answer = TNextAnswer::Current()) {
        answer->Ask(form.windowTitle(), QString());
        // Queued behind the show, so that the answer acts inside the form's own modal loop, as
        // the user's click would. A copy: the guard may have ended by the time the form closes.
        QMetaObject::invokeMethod(
            &form,
            [&form, act = answer->Form] {
                if (!form.isVisible())
                    return;
                if (act)
                    act(form);
                else
                    form.close();
            },
            Qt::QueuedConnection);
    }
    return form.exec();
}

} // namespace Dialogs
