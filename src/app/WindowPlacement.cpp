#include "app/WindowPlacement.h"

#include <QWidget>
#include <QWindow>

void MoveFrameTo(QWidget* window, QPoint frame) {
    // A window that is not on the screen yet has no known frame, so a plain move would put its
    // client area at the point, a title bar lower than its frame. The window manager is asked to
    // put the frame there instead. The widget is moved first and the native window given its
    // size, so that showing it finds the native window as it expects and leaves the request
    // alone.
    window->move(frame);
    if (QWindow* handle = window->windowHandle(); handle != nullptr && !handle->isVisible()) {
        // A hidden widget's resize may not have reached its native window yet.
        handle->resize(window->size());
        handle->setFramePosition(frame);
    }
}

QSize FrameExtent(const QWidget* window, const QWidget* framed) {
    const auto extent = [](const QWidget* w) { return w->frameGeometry().size() - w->size(); };
    const QSize own = extent(window);
    if ((own.width() > 0 || own.height() > 0) || framed == nullptr) {
        return own;
    }
    return extent(framed);
}
