#pragma once

#include "ui/MessageApplication.h"

#include <string>

// The application object: an exception that escapes an event handler is shown in one message
// box and the program goes on, as the message loop of the original platform does; in hidden mode
// it is told on stderr instead, since no one is there to close the box.
class TKorvexApplication : public TMessageApplication {
public:
    TKorvexApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The standard exception display: a message box with the exception's message.
void ShowException(const std::string& message);
// An error shown without a box: one line on stderr with the message and what the program does
// next ("the program ends").
void TellErrorLine(const std::string& message, const std::string& next);
