#include "ui/Messages.h"

#include "ui/MessageTarget.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QWheelEvent>
#include <QWidget>

#include <atomic>
#include <future>
#include <memory>

namespace {

// Qt's event queue hands an event to the receiving thread under a lock of its own, which
// ThreadSanitizer cannot see into. Every post releases this counter after the event is built,
// and every delivery acquires it before anything reads the event, even its type: the
// application does so as it begins each delivery (ReceivePostedMessages), ahead of the event
// filters, and an event that dies undelivered does so in its destructor.
std::atomic<unsigned> postedEvents{0};

void postEvent(QObject* receiver, QEvent* event) {
    postedEvents.fetch_add(1, std::memory_order_release);
    QCoreApplication::postEvent(receiver, event);
}

QEvent::Type messageEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// The answer a sending thread waits for. Fulfilled once: by the handler, or with 0 when the
// event dies unhandled (its receiver was destroyed first), so a sender never waits forever.
class TReply {
public:
    std::future<LRESULT> future() { return promise_.get_future(); }
    void answer(LRESULT result) {
        if (!answered_) {
            answered_ = true;
            promise_.set_value(result);
        }
    }

private:
    std::promise<LRESULT> promise_;
    bool answered_ = false;
};

class TMessageEvent : public QEvent {
public:
    TMessageEvent(const TMessage& message, std::shared_ptr<TReply> reply, QObject* plainTarget)
        : QEvent(messageEventType()), message_(message), reply_(std::move(reply)),
          plainTarget_(plainTarget) {}
    ~TMessageEvent() override {
        ReceivePostedMessages();
        if (reply_)
            reply_->answer(0);
    }

    const TMessage& message() const { return message_; }
    QObject* plainTarget() const { return plainTarget_.data(); }
    void answer(LRESULT result) {
        if (reply_)
            reply_->answer(result);
    }

private:
    TMessage message_;
    std::shared_ptr<TReply> reply_;
    QPointer<QObject> plainTarget_;
};

// Receives the messages for objects without a message table of their own (plain widgets) and
// gives them the default handling on the GUI thread.
class TPlainWindowRouter : public QObject {
public:
    using QObject::QObject;

    bool event(QEvent* event) override {
        if (event->type() != messageEventType())
            return QObject::event(event);
        auto* messageEvent = static_cast<TMessageEvent*>(event);
        TMessage message = messageEvent->message();
        if (QObject* target = messageEvent->plainTarget())
            DefaultDispatch(target, message);
        messageEvent->answer(message.Result);
        return true;
    }
};

QPointer<TPlainWindowRouter>& routerSlot() {
    static QPointer<TPlainWindowRouter> router;
    return router;
}

// Created with the application, on its thread, so that posting from a worker never creates it.
void createRouter() {
    routerSlot() = new TPlainWindowRouter(QCoreApplication::instance());
}
Q_COREAPP_STARTUP_FUNCTION(createRouter)

// The object the event goes to: the window itself when it routes messages, else the router.
QObject* receiverFor(QObject* window, QObject*& plainTarget) {
    plainTarget = nullptr;
    if (dynamic_cast<TMessageTarget*>(window))
        return window;
    plainTarget = window;
    return routerSlot().data();
}

} // namespace

void ReceivePostedMessages() {
    (void)postedEvents.load(std::memory_order_acquire);
}

bool DeliverMessage(TMessageTarget& target, QEvent* event) {
    if (!event || event->type() != messageEventType())
        return false;
    auto* messageEvent = static_cast<TMessageEvent*>(event);
    TMessage message = messageEvent->message();
    target.Dispatch(message);
    messageEvent->answer(message.Result);
    return true;
}

bool PostMessage(QObject* window, UINT msg, WPARAM wParam, LPARAM lParam) {
    return PostMessage(window, TMessage{msg, wParam, lParam, 0});
}

bool PostMessage(QObject* window, const TMessage& message) {
    if (!window)
        return false;
    QObject* plainTarget = nullptr;
    QObject* receiver = receiverFor(window, plainTarget);
    if (!receiver)
        return false;
    postEvent(receiver, new TMessageEvent(TMessage{message.Msg, message.WParam, message.LParam, 0},
                                          nullptr, plainTarget));
    return true;
}

LRESULT SendMessage(QObject* window, UINT msg, WPARAM wParam, LPARAM lParam) {
    return SendMessage(window, TMessage{msg, wParam, lParam, 0});
}

LRESULT SendMessage(QObject* window, const TMessage& sent) {
    if (!window)
        return 0;
    TMessage message{sent.Msg, sent.WParam, sent.LParam, 0};
    if (window->thread() == QThread::currentThread()) {
        if (auto* target = dynamic_cast<TMessageTarget*>(window))
            target->Dispatch(message);
        else
            DefaultDispatch(window, message);
        return message.Result;
    }
    QObject* plainTarget = nullptr;
    QObject* receiver = receiverFor(window, plainTarget);
    if (!receiver)
        return 0;
    auto reply = std::make_shared<TReply>();
    std::future<LRESULT> result = reply->future();
    postEvent(receiver, new TMessageEvent(message, reply, plainTarget));
    reply.reset();
    return result.get();
}

namespace {

Qt::KeyboardModifiers wheelModifiers(unsigned keys) {
    Qt::KeyboardModifiers modifiers;
    if (keys & MK_SHIFT)
        modifiers |= Qt::ShiftModifier;
    if (keys & MK_CONTROL)
        modifiers |= Qt::ControlModifier;
    return modifiers;
}

Qt::MouseButtons wheelButtons(unsigned keys) {
    Qt::MouseButtons buttons;
    if (keys & MK_LBUTTON)
        buttons |= Qt::LeftButton;
    if (keys & MK_RBUTTON)
        buttons |= Qt::RightButton;
    if (keys & MK_MBUTTON)
        buttons |= Qt::MiddleButton;
    return buttons;
}

void deliverWheel(QWidget* widget, const TMessage& message) {
    const TMouseWheel turn = UnpackMouseWheel(message);
    const QPointF global(turn.X, turn.Y);
    // A scroll area takes its turns through its viewport, as a real turn would reach it.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        widget = area->viewport();
    QWheelEvent wheel(widget->mapFromGlobal(global), global, QPoint(), QPoint(0, turn.Delta),
                      wheelButtons(turn.Keys), wheelModifiers(turn.Keys), Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &wheel);
}

} // namespace

void DefaultDispatch(QObject* window, TMessage& message) {
    if (message.Msg == WM_MOUSEWHEEL) {
        if (auto* widget = qobject_cast<QWidget*>(window))
            deliverWheel(widget, message);
    } else if (message.Msg == WM_RUN_ON_GUI_THREAD) {
        if (const std::function<void()>* call = UnpackRunOnGuiThread(message))
            (*call)();
    }
}
