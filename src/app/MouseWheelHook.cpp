/*
 * Turns every wheel turn inside one form into a call of the form's handler. It does this through
 * an event filter on the whole application, which sees each wheel event before the widget it is
 * aimed at. Events for other windows are passed on untouched. seenAlready lets a turn that Qt
 * forwards to parent widgets reach the handler only once. When the handler sets handled, the
 * filter returns true and the event goes no further.
 */
#include "app/MouseWheelHook.h"

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

// Each modifier and button sets its own flag; for example, Ctrl with the left button gives
// ssCtrl|ssLeft = 4|8 = 12.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    TShiftState shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= ssShift;
    if (modifiers & Qt::AltModifier)
        shift |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        shift |= ssCtrl;
    if (buttons & Qt::LeftButton)
        shift |= ssLeft;
    if (buttons & Qt::RightButton)
        shift |= ssRight;
    if (buttons & Qt::MiddleButton)
        shift |= ssMiddle;
    return shift;
}

// The hook is a child of the form, so it is deleted with the form.
TFormMouseWheelHook::TFormMouseWheelHook(QWidget* form, TMouseWheelEvent handler)
    : QObject(form), form_(form), handler_(std::move(handler)) {
    qApp->installEventFilter(this);
}

// A turn from the window system that its control ignores travels on to the parents as the same
// event, no longer spontaneous; turns sent by the program never travel on.
bool TFormMouseWheelHook::seenAlready(const QWheelEvent* wheel) {
    // A forwarded turn counts as seen only when it is the same event object, with the same
    // timestamp and position, as the last spontaneous one.
    if (!wheel->spontaneous())
        return wheel == last_ && wheel->timestamp() == lastTimestamp_ &&
               wheel->globalPosition() == lastPosition_;
    last_ = wheel;
    lastTimestamp_ = wheel->timestamp();
    lastPosition_ = wheel->globalPosition();
    return false;
}

bool TFormMouseWheelHook::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != form_)
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (seenAlready(wheel))
        return false;
    bool handled = false;
    handler_(form_, ShiftStateOf(wheel->modifiers(), wheel->buttons()), wheel->angleDelta().y(),
             wheel->globalPosition().toPoint(), handled);
    return handled;
}
