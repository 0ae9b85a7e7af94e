#pragma once

#include "ui/Messages.h"

class QEvent;

// A window with a message table of its own.
class TMessageTarget {
public:
    virtual ~TMessageTarget() = default;
    // Routes the numbers the window handles; every other number goes to DefaultDispatch.
    virtual void Dispatch(TMessage& message) = 0;
};

// For a window's event(): when the event carries a posted or sent message, hands it to the
// target's Dispatch, answers a waiting sender and returns true; false for every other event.
bool DeliverMessage(TMessageTarget& target, QEvent* event);

// For the application's notify() (TMessageApplication), before anything reads the event it
// delivers: makes what every post of a message wrote before it visible to this thread.
void ReceivePostedMessages();
