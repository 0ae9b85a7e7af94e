#include "ui/WindowPlacement.h"

#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <tuple>
#include <utility>

void MoveFrameTo(QWidget* window, QPoint frame) {
    // A window that is not on the screen yet has no known frame, so a plain move would put its
    // client area at the point, a title bar lower than its frame. The window manager is asked to
    // put the frame there instead. The widget is moved first and the native window given its
    // size, so that showing it finds the native window as it expects and leaves the request
    // alone. The same holds for a window just shown that the window manager has not framed yet.
    window->move(frame);
    QWindow* handle = window->windowHandle();
    if (handle != nullptr &&
        (!handle->isVisible() || window->frameGeometry() == window->geometry())) {
        // A hidden widget's resize may not have reached its native window yet.
        handle->resize(window->size());
        handle->setFramePosition(frame);
    }
}

namespace {

// The helper of class T that a native window carries; findChild would need T's meta object.
template <class T> T* Helper(const QObject* handle) {
    for (QObject* child : handle->children()) {
        if (auto* helper = dynamic_cast<T*>(child)) {
            return helper;
        }
    }
    return nullptr;
}

QSize OwnExtent(const QWidget* window) {
    return window->frameGeometry().size() - window->size();
}

// Calls its function, when it has one, in the turn after its window's next expose.
class TExposeCall : public QObject {
public:
    TExposeCall(QWindow* handle, std::function<void()> call)
        : QObject(handle), call_(std::move(call)) {
        handle->installEventFilter(this);
    }

    void Set(std::function<void()> call) { call_ = std::move(call); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed() &&
            call_) {
            QMetaObject::invokeMethod(watched, std::move(call_), Qt::QueuedConnection);
            call_ = nullptr;
        }
        return false;
    }

private:
    std::function<void()> call_;
};

} // namespace

QSize FrameExtent(const QWidget* window, const QWidget* framed) {
    if (HasOwnFrame(window) || framed == nullptr) {
        return OwnExtent(window);
    }
    return OwnExtent(framed);
}

bool HasOwnFrame(const QWidget* window) {
    const QSize own = OwnExtent(window);
    return own.width() > 0 || own.height() > 0;
}

void AtNextExpose(QWidget* window, std::function<void()> call) {
    QWindow* handle = window != nullptr ? window->windowHandle() : nullptr;
    if (handle == nullptr) {
        return;
    }
    if (auto* pending = Helper<TExposeCall>(handle)) {
        pending->Set(std::move(call));
    } else {
        new TExposeCall(handle, std::move(call));
    }
}

QPoint CentredFramePosition(QSize size, const QRect& over, const QRect& area) {
    QPoint place = over.topLeft() +
                   QPoint((over.width() - size.width()) / 2, (over.height() - size.height()) / 2);
    if (area.isValid()) {
        place.setX(std::max(area.left(), std::min(place.x(), area.right() + 1 - size.width())));
        place.setY(std::max(area.top(), std::min(place.y(), area.bottom() + 1 - size.height())));
    }
    return place;
}

namespace {

bool IsControl(const QWidget* widget) {
    return widget->focusPolicy() != Qt::NoFocus ||
           (widget->testAttribute(Qt::WA_SetCursor) &&
            widget->cursor().shape() == Qt::PointingHandCursor);
}

// Shown with the window, not only while the window is shown: a window about to be shown is
// placed beside too.
void CollectControls(const QWidget* parent, const QWidget* window, QList<QRect>& frames) {
    for (const QObject* child : parent->children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        if (widget == nullptr || widget->isWindow() || !widget->isVisibleTo(window)) {
            continue;
        }
        if (IsControl(widget)) {
            frames.append(QRect(window->geometry().topLeft() + widget->mapTo(window, QPoint()),
                                widget->size()));
        } else {
            CollectControls(widget, window, frames);
        }
    }
}

int OverlapLength(int start, int length, int otherStart, int otherLength) {
    return std::max(0, std::min(start + length, otherStart + otherLength) -
                           std::max(start, otherStart));
}

// Over `main`, at the given top and size: the left edge that covers the fewest controls. The
// count changes only where the frame's edge passes a control's, so the edges that meet a
// control's, and those at the ends of the area and of `main`, are the places to try.
int LeastCoveringLeft(const QRect& main, int top, QSize size, const QRect& area,
                      const QList<QRect>& controls) {
    const int lowest = area.left();
    const int highest = std::max(lowest, area.right() + 1 - size.width());
    QList<int> lefts{lowest, highest, main.left() - size.width(), main.right() + 1};
    for (const QRect& control : controls) {
        lefts << control.left() - size.width() << control.right() + 1;
    }
    const int besideRight = main.right() + 1;
    int best = highest;
    std::tuple<qsizetype, int, int> bestCost{controls.size() + 1, 0, 0};
    for (int left : lefts) {
        left = std::clamp(left, lowest, highest);
        const QRect frame(QPoint(left, top), size);
        const auto covered = std::count_if(controls.begin(), controls.end(),
                                           [&](const QRect& c) { return c.intersects(frame); });
        const std::tuple<qsizetype, int, int> cost{
            covered, OverlapLength(left, size.width(), main.left(), main.width()),
            std::abs(besideRight - left)};
        if (cost < bestCost) {
            bestCost = cost;
            best = left;
        }
    }
    return best;
}

} // namespace

QList<QRect> ControlFrames(const QWidget* window) {
    QList<QRect> frames;
    if (window != nullptr) {
        CollectControls(window, window, frames);
    }
    return frames;
}

QRect FrameBeside(const QRect& main, QSize wanted, QSize least, const QRect& area,
                  const QList<QRect>& controls) {
    if (!area.isValid()) {
        return {QPoint(main.right() + 1, main.top()), wanted};
    }
    const int height = std::max(least.height(), std::min(wanted.height(), area.height()));
    const int top = std::max(area.top(), std::min(main.top(), area.bottom() + 1 - height));
    const int narrowest = std::min(wanted.width(), least.width());
    const int rightStart = std::max(area.left(), main.right() + 1);
    const int rightRoom = area.right() + 1 - rightStart;
    if (rightRoom >= narrowest) {
        return {rightStart, top, std::min(wanted.width(), rightRoom), height};
    }
    const int leftEnd = std::min(area.right() + 1, main.left());
    const int leftRoom = leftEnd - area.left();
    if (leftRoom >= narrowest) {
        const int width = std::min(wanted.width(), leftRoom);
        return {leftEnd - width, top, width, height};
    }
    const QSize over(narrowest, height);
    return {QPoint(LeastCoveringLeft(main, top, over, area, controls), top), over};
}

namespace {

// Whether a window has been on the screen since it was last shown; a child of its native window.
class TExposeRecord : public QObject {
public:
    explicit TExposeRecord(QWindow* handle) : QObject(handle) { handle->installEventFilter(this); }

    bool ExposedSinceShown() const { return exposed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            exposed_ = false;
        } else if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            exposed_ = true;
        }
        return false;
    }

private:
    bool exposed_ = false;
};

// Ends a wait at the window's first expose, or when it is minimised.
class TExposeWatch : public QObject {
public:
    explicit TExposeWatch(QEventLoop& loop) : loop_(loop) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto* handle = static_cast<QWindow*>(watched);
        if ((event->type() == QEvent::Expose && handle->isExposed()) ||
            (event->type() == QEvent::WindowStateChange &&
             (handle->windowStates() & Qt::WindowMinimized))) {
            loop_.quit();
        }
        return false;
    }

private:
    QEventLoop& loop_;
};

} // namespace

void WatchExposure(QWidget* window) {
    QWindow* handle = window != nullptr ? window->windowHandle() : nullptr;
    if (handle != nullptr && Helper<TExposeRecord>(handle) == nullptr) {
        new TExposeRecord(handle);
    }
}

bool AwaitsFirstExpose(const QWidget* window) {
    if (window == nullptr || !window->isVisible() || window->isMinimized()) {
        return false;
    }
    const QWindow* handle = window->windowHandle();
    if (handle == nullptr || handle->isExposed()) {
        return false;
    }
    const auto* record = Helper<TExposeRecord>(handle);
    return record == nullptr || !record->ExposedSinceShown();
}

void WaitUntilPlaced(const QWidget* window) {
    if (!AwaitsFirstExpose(window)) {
        return;
    }
    QWindow* handle = window->windowHandle();
    QEventLoop loop;
    TExposeWatch watch(loop);
    handle->installEventFilter(&watch);
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    handle->removeEventFilter(&watch);
}

void PlaceOver(QWidget* dialog, const QWidget* window) {
    if (dialog == nullptr || window == nullptr) {
        return;
    }
    const QRect over = window->frameGeometry();
    const QScreen* screen = window->screen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
    const QSize size = dialog->size() + FrameExtent(dialog, window);
    MoveFrameTo(dialog, CentredFramePosition(size, over, area));
}
