#include "app/KorvexApplication.h"

#include "ui/Dialogs.h"
#include "ui/QtText.h"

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
        ShowException(error.what());
    } catch (...) {
        ShowException("");
    }
    return false;
}

void ShowException(const std::string& message) {
    Dialogs::MessageBox(nullptr, QMessageBox::Critical, QApplication::applicationName(), Q(message),
                        QMessageBox::Ok);
}
