#pragma once

#include <QApplication>

// The application object that the window messages need. Qt's event queue hands a posted event
// to the receiving thread under a lock of its own, which ThreadSanitizer cannot see into: every
// post of a message releases a counter once the event is built, and this object acquires it
// as each delivery begins, before any of our code reads the event. An application-wide event
// filter reads every event, its type at least, before the receiver sees it.
class TMessageApplication : public QApplication {
public:
    TMessageApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
