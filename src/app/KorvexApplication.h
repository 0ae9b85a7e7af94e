#pragma once

#include "ui/MessageApplication.h"

#include <string>

// The application object: an exception that escapes an event handler is shown in one message
// box and the program goes on, as the message loop of the original platform does.
class TKorvexApplication : public TMessageApplication {
public:
    TKorvexApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The standard exception display: a message box with the exception's message.
void ShowException(const std::string& message);
