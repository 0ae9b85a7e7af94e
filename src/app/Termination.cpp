#include "app/Termination.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>

namespace {
std::atomic<bool> Requested{false};
std::atomic<int> Code{0};
std::atomic<bool> Failed{false};
} // namespace

void RequestTermination() {
    Requested = true;
    // Queued, so that a request made before the loop starts ends the loop when it starts; exit
    // rather than quit, which would close the windows and so save the settings.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

bool TerminationRequested() {
    return Requested;
}

void ClearTerminationRequest() {
    Requested = false;
    Code = 0;
    Failed = false;
}

void SetExitCode(int code) {
    Code = code;
}

void FailExitCode() {
    Failed = true;
}

int ExitCode() {
    return Failed ? 1 : Code.load();
}
