#pragma once

#include "ui/Application.h"
#include "ui/MessageTarget.h"
#include "ui/Messages.h"
#include "ui/WindowPlacement.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMoveEvent>
#include <QRect>
#include <QStringList>
#include <QWidget>

// Files dropped from the file manager, as WM_DROPFILES carries them: its drop handle points to
// this record while the message is dispatched.
struct TDropFiles {
    QStringList Files;
};

UINT DragQueryFileCount(HDROP drop);
// The dropped path at index; empty outside the list.
QString DragQueryFile(HDROP drop, UINT index);
// The drop's record is released by the form after the dispatch; kept for the handlers' order.
void DragFinish(HDROP drop);
// Registers or unregisters the window as a target for dropped files.
void DragAcceptFiles(QWidget* window, bool accept);

// The local files of a drag, in the file manager's order; empty when it carries none.
QStringList DroppedLocalFiles(const QMimeData* data);

// The base of every form: QtBase is QMainWindow, QDialog or QWidget. It joins the application's
// forms, routes window messages to Dispatch, and turns Qt's own events into the system messages
// the forms handle: a drop of files into WM_DROPFILES, a move into WM_MOVING (lParam points to
// the new frame rectangle).
template <class QtBase> class TFormBase : public QtBase, public TMessageTarget {
public:
    explicit TFormBase(QWidget* parent = nullptr, Qt::WindowFlags flags = {})
        : QtBase(parent, flags) {
        Application::Join(this);
    }
    ~TFormBase() override { Application::Leave(this); }

    // The inherited dispatch: forms call it for every number their own table does not route.
    void Dispatch(TMessage& message) override { DefaultDispatch(this, message); }

protected:
    bool event(QEvent* event) override {
        if (DeliverMessage(*this, event))
            return true;
        // Before the native window shows and long before it is exposed.
        if (event->type() == QEvent::Show)
            WatchExposure(this);
        return QtBase::event(event);
    }

    void dragEnterEvent(QDragEnterEvent* event) override {
        if (!DroppedLocalFiles(event->mimeData()).isEmpty())
            event->acceptProposedAction();
        else
            QtBase::dragEnterEvent(event);
    }

    void dropEvent(QDropEvent* event) override {
        TDropFiles drop{DroppedLocalFiles(event->mimeData())};
        if (drop.Files.isEmpty()) {
            QtBase::dropEvent(event);
            return;
        }
        event->acceptProposedAction();
        TMessage message = PackDropFiles(&drop);
        Dispatch(message);
    }

    void moveEvent(QMoveEvent* event) override {
        QtBase::moveEvent(event);
        QRect frame = this->frameGeometry();
        TMessage message = PackMoving(&frame);
        Dispatch(message);
    }
};
