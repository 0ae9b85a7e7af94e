#include "app/KorvexApplication.h"

#include "platform/StderrLine.h"
#include "settings/Parameters.h"
#include "settings/TAppParameters.h"
#include "ui/Dialogs.h"
#include "ui/QtText.h"

namespace {

bool hiddenModeRun() {
    return MainParameters != nullptr && MainParameters->GetValue(HiddenmodeID).AsInteger() != 0;
}

// In hidden mode no one would close the box: the line on stderr stands for it, and the program
// goes on as it does after the box.
void showOrTell(const std::string& message) {
    if (hiddenModeRun()) {
        TellErrorLine(message, "the program goes on");
    } else {
        ShowException(message);
    }
}

} // namespace

TKorvexApplication::TKorvexApplication(int& argc, char** argv) : TMessageApplication(argc, argv) {
    setApplicationName(QStringLiteral("Korvex"));
    // Docks match the window to the installed korvex.desktop, the desktop file that the
    // taskbar progress names.
    setDesktopFileName(QStringLiteral("korvex"));
    // The main window ends the program when it closes, not the last window.
    setQuitOnLastWindowClosed(false);
}

bool TKorvexApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return TMessageApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showOrTell(error.what());
    } catch (...) {
        showOrTell("");
    }
    return false;
}

void TellErrorLine(const std::string& message, const std::string& next) {
    // The system's text follows the last ": " of a message ("cannot read /a/b.ini: Is a
    // directory"); what the program does next goes after it.
    const size_t colon = message.rfind(": ");
    if (colon == std::string::npos) {
        WriteStderrLine(message.empty() ? "an error without a message" : message, next);
    } else {
        WriteStderrLine(message.substr(0, colon), message.substr(colon + 2) + "; " + next);
    }
}

void ShowException(const std::string& message) {
    Dialogs::MessageBox(nullptr, QMessageBox::Critical, QApplication::applicationName(), Q(message),
                        QMessageBox::Ok);
}
