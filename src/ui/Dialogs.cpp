#include "ui/Dialogs.h"

#include "ui/Application.h"
#include "ui/FileDialogColumns.h"
#include "ui/LocaleFileModel.h"
#include "ui/WindowPlacement.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMetaObject>
#include <QPushButton>
#include <QWindow>

namespace {

TNextAnswer*& currentAnswer() {
    static TNextAnswer* answer = nullptr;
    return answer;
}

// A box stands over its window, or over the main form when it has none. Qt would centre it on
// where the window's client area was when the box was made, which is the screen's corner while
// the window manager has not yet placed a window that was just shown.
class TPlacedMessageBox : public QMessageBox {
public:
    TPlacedMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                      const QString& text)
        : QMessageBox(icon, title, text, QMessageBox::NoButton, parent),
          over_(parent != nullptr ? parent->window() : Application::Components(0)) {}

protected:
    // Placed once its size is final, just before it goes on the screen, with the frame of its
    // window standing in for its own; placed again on the screen, where its own frame is known
    // (a dialog's frame may lack the sizing border of the window's).
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        PlaceOver(this, over_);
        if (QWindow* handle = windowHandle()) {
            handle->installEventFilter(this);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == windowHandle() && event->type() == QEvent::Expose &&
            windowHandle()->isExposed()) {
            windowHandle()->removeEventFilter(this);
            PlaceOver(this, over_);
        }
        return QMessageBox::eventFilter(watched, event);
    }

private:
    const QWidget* over_;
};

// The buttons in their standard order, the first accepting one the default, as
// QMessageBox's static functions give them.
void addButtons(QMessageBox& box, QMessageBox::StandardButtons buttons) {
    const auto* buttonBox = box.findChild<QDialogButtonBox*>();
    for (uint mask = QMessageBox::FirstButton; mask <= QMessageBox::LastButton; mask <<= 1) {
        if ((buttons & mask) == 0) {
            continue;
        }
        QPushButton* button = box.addButton(static_cast<QMessageBox::StandardButton>(mask));
        if (box.defaultButton() == nullptr && buttonBox != nullptr &&
            buttonBox->buttonRole(button) == QDialogButtonBox::AcceptRole) {
            box.setDefaultButton(button);
        }
    }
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
    const bool known = icon == QMessageBox::Critical || icon == QMessageBox::Warning ||
                       icon == QMessageBox::Question;
    TPlacedMessageBox box(parent, known ? icon : QMessageBox::Information, title, text);
    addButtons(box, buttons);
    WaitUntilPlaced(parent != nullptr ? parent->window() : Application::Components(0));
    if (box.exec() == -1) {
        return QMessageBox::Cancel;
    }
    return box.standardButton(box.clickedButton());
}

QString ExistingDirectory(QWidget* parent, const QString& title, const QString& folder) {
    if (TNextAnswer* answer = TNextAnswer::Current()) {
        answer->Ask(title, folder);
        return answer->Files.value(0);
    }
    QFileDialog dialog(parent, title, folder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    ShowInDefaultLocale(dialog);
    FitFileColumns(dialog);
    // Qt centres the dialog on its window, which must have its place by then.
    WaitUntilPlaced(parent != nullptr ? parent->window() : nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

std::optional<QStringList> ChooseFiles(QFileDialog& dialog) {
    if (TNextAnswer* answer = TNextAnswer::Current()) {
        answer->Ask(dialog.windowTitle(), QString());
        if (answer->Files.isEmpty())
            return std::nullopt;
        return answer->Files;
    }
    ShowInDefaultLocale(dialog);
    FitFileColumns(dialog);
    WaitUntilPlaced(dialog.parentWidget() != nullptr ? dialog.parentWidget()->window() : nullptr);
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
