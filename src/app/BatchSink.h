#pragma once

#include "ui/Messages.h"

#include <string>

// Where the batch reports: the main window's messages (Messages.h), the log window's
// append operations and the one control change on its road. Called on the worker thread.
class TBatchSink {
public:
    // Posts the message to the main window and returns at once.
    virtual void Post(const TMessage& message) = 0;
    // Sends the message to the main window and waits for its answer.
    virtual LRESULT Send(const TMessage& message) = 0;
    // Shows the log window, on the GUI thread, before the question after a failed job.
    virtual void ShowLog() = 0;
    // The log window's AddLine and AddText.
    virtual void AddLine(const std::string& text) = 0;
    virtual void AddText(const std::string& text) = 0;

protected:
    TBatchSink() = default;
    ~TBatchSink() = default;
};
