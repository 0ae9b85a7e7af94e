/*
 * Each delivery first acquires the posted-message counter, then hands the event to
 * QApplication::notify unchanged.
 */
#include "ui/MessageApplication.h"

#include "ui/MessageTarget.h"

TMessageApplication::TMessageApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TMessageApplication::notify(QObject* receiver, QEvent* event) {
    ReceivePostedMessages();
    return QApplication::notify(receiver, event);
}
