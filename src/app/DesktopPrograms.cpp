#include "app/DesktopPrograms.h"

#include "app/KorvexUnit1.h"
#include "app/KorvexUnit2.h"
#include "platform/CommandWords.h"
#include "platform/StderrLine.h"
#include "platform/WatchedProgram.h"
#include "settings/Parameters.h"
#include "ui/QtText.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

// How often a program is looked at where the system gives no descriptor for its end.
constexpr int EndPollMs = 200;

std::string EndReason(const std::string& tool, int status) {
    // xdg-utils' documented codes: 3 says that no program for the request was found.
    if (status == 3) {
        return "no program handles it: " + tool + " found none (exit code 3)";
    }
    return tool + " ended with exit code " + std::to_string(status);
}

// Tells how the program ended, once, and lets go of its watch. The watch belongs to the
// application, so that it outlives the window that asked.
void WatchEnd(WatchedProgram program, const std::string& tool, const std::string& request) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        return;
    }
    auto watched = std::make_shared<WatchedProgram>(std::move(program));
    const auto look = [watched, tool, request] {
        const std::optional<int> status = watched->Ended();
        if (!status) {
            return false;
        }
        if (*status > 0) {
            TellDesktopFailure(request, EndReason(tool, *status));
        }
        return true;
    };
    if (watched->EndDescriptor() >= 0) {
        auto* notifier =
            new QSocketNotifier(watched->EndDescriptor(), QSocketNotifier::Read, application);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [look, notifier] {
            if (look()) {
                notifier->setEnabled(false);
                notifier->deleteLater();
            }
        });
    } else {
        auto* timer = new QTimer(application);
        QObject::connect(timer, &QTimer::timeout, timer, [look, timer] {
            if (look()) {
                timer->stop();
                timer->deleteLater();
            }
        });
        timer->start(EndPollMs);
    }
}

bool HiddenMode() {
    return MainParameters != nullptr && MainParameters->GetValue(HiddenmodeID).AsInteger() != 0;
}

} // namespace

void TellDesktopFailure(const std::string& request, const std::string& reason) {
    std::string line = StderrLine(request, reason);
    line.pop_back();
    if (Form2 != nullptr) {
        Form2->AddLine(line);
    }
    if (HiddenMode()) {
        WriteStderrLine(request, reason);
    } else if (Form1 != nullptr) {
        Form1->CheckBoxWindow->setChecked(true);
    }
}

bool RunDesktopTool(const std::string& tool, const std::vector<std::string>& arguments,
                    const std::string& request) {
    const std::string program = FindProgram(tool);
    if (program.empty()) {
        TellDesktopFailure(request, "no program handles it: " + tool + " is not on PATH");
        return false;
    }
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto [started, error] = WatchedProgram::Start(argv);
    if (error) {
        TellDesktopFailure(request, tool + " cannot be started: " + error.message());
        return false;
    }
    WatchEnd(std::move(started), tool, request);
    return true;
}

bool OpenWithDesktop(const QString& path, const std::string& request) {
    return OpenUrlWithDesktop(QUrl::fromLocalFile(path), request);
}

bool OpenUrlWithDesktop(const QUrl& url, const std::string& request) {
    if (FindProgram("xdg-open").empty()) {
        if (QDesktopServices::openUrl(url)) {
            return true;
        }
        TellDesktopFailure(request, "no program handles it: xdg-open is not on PATH");
        return false;
    }
    // The encoded URL, as Qt's own way hands it over: any file name goes through it as it is.
    return RunDesktopTool("xdg-open", {S(QString::fromLatin1(url.toEncoded()))}, request);
}
