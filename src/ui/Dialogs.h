#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QDialog;
class QFileDialog;
class QWidget;

// Every modal question, file choice and modal form of the program goes through these functions,
// so that a test can give the answer before the action that opens one (TNextAnswer) instead of
// looking for the window while it shows. GUI thread only.
namespace Dialogs {

// A message box as QMessageBox's static function for the icon (Information, Question, Warning
// or Critical) shows it, centred on the parent's window (without a parent, on the main form's),
// also when that window has just been shown and is not yet on the screen; the button chosen.
QMessageBox::StandardButton MessageBox(QWidget* parent, QMessageBox::Icon icon,
                                       const QString& title, const QString& text,
                                       QMessageBox::StandardButtons buttons);

// The file dialogs write their files' sizes and dates in Qt's default locale (LocaleFileModel.h),
// and show them and the files' types whole at their first size (FileDialogColumns.h).

// The folder chosen in a folder dialog as QFileDialog::getExistingDirectory shows it; empty
// when it was cancelled.
QString ExistingDirectory(QWidget* parent, const QString& title, const QString& folder);

// Runs the file dialog modally: the files chosen, or nothing when it was cancelled.
std::optional<QStringList> ChooseFiles(QFileDialog& dialog);

// Runs a form modally and returns its result code.
int ShowModal(QDialog& form);

} // namespace Dialogs

// A test's stand-in for the user, set before the action that opens a dialog. While it lives,
// message boxes and file dialogs are not shown: a box gets Button, a file dialog Files (none:
// cancelled). A modal form does show, and Form acts on it once it is up, as the user would;
// without Form it is closed at once. Every dialog answered is kept in Asked, and WhenAsked is
// called as it comes, to look at the program as it stands then. An inner guard stands in for
// an outer one while it lives. GUI thread only.
class TNextAnswer {
public:
    struct TAsked {
        QString Title;
        QString Text;
        // A message box's buttons; none for the other dialogs.
        QMessageBox::StandardButtons Buttons;
    };

    explicit TNextAnswer(QMessageBox::StandardButton button = QMessageBox::NoButton);
    ~TNextAnswer();
    TNextAnswer(const TNextAnswer&) = delete;
    TNextAnswer& operator=(const TNextAnswer&) = delete;

    QMessageBox::StandardButton Button;
    QStringList Files;
    std::function<void(QDialog& form)> Form;
    std::function<void()> WhenAsked;
    QList<TAsked> Asked;

    // The guard in effect; null when the user answers.
    static TNextAnswer* Current();
    // Keeps the dialog in Asked and calls WhenAsked.
    void Ask(const QString& title, const QString& text,
             QMessageBox::StandardButtons buttons = QMessageBox::NoButton);

private:
    TNextAnswer* outer_;
};
