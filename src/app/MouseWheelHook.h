#pragma once

#include <QObject>
#include <QPoint>

#include <functional>

class QWheelEvent;
class QWidget;

// The shift state of a mouse or key event, as the forms' handlers take it.
enum TShiftStateFlag : unsigned {
    ssShift = 1u << 0,
    ssAlt = 1u << 1,
    ssCtrl = 1u << 2,
    ssLeft = 1u << 3,
    ssRight = 1u << 4,
    ssMiddle = 1u << 5,
};
using TShiftState = unsigned;

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

// A form's mouse-wheel event: sender, shift state, wheel delta, pointer position on the screen,
// and the handled flag, which stops the turn from reaching the control under the pointer.
using TMouseWheelEvent = std::function<void(QObject* sender, TShiftState shift, int wheelDelta,
                                            const QPoint& mousePos, bool& handled)>;

// Raises the form's mouse-wheel event for every wheel turn over the form, before the control
// under the pointer sees it.
class TFormMouseWheelHook : public QObject {
public:
    TFormMouseWheelHook(QWidget* form, TMouseWheelEvent handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool seenAlready(const QWheelEvent* wheel);

    QWidget* form_;
    TMouseWheelEvent handler_;
    // The last turn from the window system, which the form sees once however far it travels.
    const QWheelEvent* last_ = nullptr;
    quint64 lastTimestamp_ = 0;
    QPointF lastPosition_;
};
