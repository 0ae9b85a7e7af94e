// Wires the main window's controls to its handlers, and turns Qt's mouse, drag, resize and
// window-state events into the events the handlers expect.
#include "app/KorvexUnit1.h"

#include "ui/Events.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>

namespace {

// A row dragged inside the program; the row itself is found again from DragStartPoint.
const QString SourceRowMime = QStringLiteral("application/x-korvex-source-row");

// A drag starts only after the pointer moved this far with the button held.
constexpr int DragThreshold = 5;

// Both the private format and the source list must match. A drag with that format coming from any
// other source is refused.
bool IsSourceRowDrag(const QDropEvent* event, const QObject* listBox) {
    return event->mimeData()->hasFormat(SourceRowMime) && event->source() == listBox;
}

} // namespace

void TForm1::ConnectHandlers() {
    connect(ButtonProcess, &QPushButton::clicked, this,
            [this] { ButtonProcessClick(ButtonProcess); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
    // The check boxes' own events: the control binding calls them, with no sender, whenever it
    // applies a value, also one that leaves the tick as it was.
    SetOnClick(CheckBoxResultFolder,
               [this](QObject* sender) { CheckBoxResultFolderClick(sender); });
    SetOnClick(CheckBoxWindow, [this](QObject* sender) { CheckBoxWindowClick(sender); });
    // The selection signal also fires for keyboard and programmatic changes, not only for clicks.
    connect(ListBox1, &QListWidget::itemSelectionChanged, this,
            [this] { ListBox1Click(ListBox1); });
    SetOnDblClick(ListBox1, [this](QObject* sender) { ActionPlayExecute(sender); });
    connect(ListViewPresets, &TGroupedListView::OnItemChecked, this,
            [this](int item) { ListViewPresetsItemChecked(item); });
    const std::pair<QAction*, void (TForm1::*)(QObject*)> actions[] = {
        {ActionAddSource, &TForm1::ActionAddSourceExecute},
        {ActionDeleteSource, &TForm1::ActionDeleteSourceExecute},
        {ActionClearSrc, &TForm1::ActionClearSrcExecute},
        {ActionPlay, &TForm1::ActionPlayExecute},
        {ActionInfo, &TForm1::ActionInfoExecute},
        {N1, &TForm1::N1Click},
        {N2, &TForm1::N2Click},
        {MItemExpandAll, &TForm1::MItemExpandAllClick},
        {MItemCollapseAll, &TForm1::MItemCollapseAllClick},
        {MItemHide, &TForm1::MItemHideClick},
        {N12, &TForm1::N12Click},
        {ActionRemove, &TForm1::ActionRemoveExecute},
        {ActionClear, &TForm1::ActionClearExecute},
        {ActionHelp, &TForm1::ActionHelpExecute},
        {ActionAbout, &TForm1::ActionAboutExecute},
    };
    // The init-capture copies the member pointer, because a structured binding cannot be captured
    // directly before C++20.
    for (const auto& [action, handler] : actions) {
        connect(action, &QAction::triggered, this,
                [this, action, handler = handler] { (this->*handler)(action); });
    }
    connect(PopupMenuSource, &QMenu::aboutToShow, this,
            [this] { PopupMenuSourcePopup(PopupMenuSource); });
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(PopupMenu1); });
    connect(SplitterBottom, &QSplitter::splitterMoved, this, [this] {
        // The panel is set again only when the returned height differs from its present one.
        const int height = SplitterBottomCanResize(PanelBottom->height());
        if (height != PanelBottom->height()) {
            SetPanelHeight(PanelBottom, height);
        }
    });
    connect(SplitterTop, &QSplitter::splitterMoved, this, [this] {
        const int height = SplitterTopCanResize(PanelTop->height());
        if (height != PanelTop->height()) {
            SetPanelHeight(PanelTop, height);
        }
    });
    // The filter goes on the viewport because that is where the list widget receives its mouse and
    // drop events. Drops must be accepted there for drag events to arrive at all.
    ListBox1->viewport()->installEventFilter(this);
    ListBox1->viewport()->setAcceptDrops(true);
    // Accepting drops on the delete button lets a row dragged onto it be deleted.
    ButtonDelete->installEventFilter(this);
    ButtonDelete->setAcceptDrops(true);
    ConnectResultsList();
    ConnectAfterAllHandlers();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListBox1->viewport()) {
        return SourceListEvent(event);
    }
    if (watched == ButtonDelete) {
        return DeleteButtonEvent(event);
    }
    if (watched == ListBoxResults->viewport()) {
        return ResultsListEvent(event);
    }
    if (watched == sLabelAfterAll) {
        return AfterAllLabelEvent(event);
    }
    // Events from every other watched object go to the base class.
    return TFormBase::eventFilter(watched, event);
}

namespace {

// Accepts only rows dragged from the source list; a drop of one goes to onDrop.
template <typename F> bool RowDropEvent(QEvent* event, const QObject* listBox, F onDrop) {
    // Events of any other type pass through untouched.
    if (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove &&
        event->type() != QEvent::Drop) {
        return false;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    if (!IsSourceRowDrag(drop, listBox)) {
        drop->ignore();
        // A foreign drag's enter and move events are consumed after being ignored. A foreign drop
        // is passed on to the watched object.
        return event->type() != QEvent::Drop;
    }
    drop->acceptProposedAction();
    if (event->type() == QEvent::Drop) {
        // The point is relative to the watched object: the list's viewport or the delete button,
        // where it goes unused.
        onDrop(drop->position().toPoint());
    }
    return true;
}

} // namespace

bool TForm1::SourceListEvent(QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        ListBox1MouseDown(static_cast<QMouseEvent*>(event));
        // Returning false lets the list still handle the press, for example to change the
        // selection.
        return false;
    }
    if (event->type() == QEvent::MouseMove) {
        return ListBox1MouseMove(static_cast<QMouseEvent*>(event));
    }
    return RowDropEvent(event, ListBox1,
                        [this](QPoint point) { ListBox1DragDrop(ListBox1, point); });
}

bool TForm1::DeleteButtonEvent(QEvent* event) {
    return RowDropEvent(event, ListBox1, [this](QPoint) { ButtonDeleteDragDrop(ListBox1); });
}

void TForm1::ListBox1MouseDown(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const int row = SourceRowAt(point);
    if (event->button() == Qt::LeftButton) {
        DragStartPoint = point;
        // A drag can only start when the press lands on a row, that is when the row index is 0 or
        // more.
        dragPending_ = row >= 0;
    } else if (event->button() == Qt::RightButton && row >= 0) {
        // A right click first makes the row under the pointer current, before the popup menu
        // shows.
        ListBox1->setCurrentRow(row);
    }
}

bool TForm1::ListBox1MouseMove(QMouseEvent* event) {
    // The distance is the Manhattan length: a move of (3,1) gives 4 and starts nothing, while
    // (3,2) gives 5 and starts a drag.
    if (!dragPending_ || !(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - DragStartPoint).manhattanLength() < DragThreshold) {
        return false;
    }
    // Cleared at once, so one press starts at most one drag.
    dragPending_ = false;
    auto* drag = new QDrag(ListBox1);
    auto* data = new QMimeData;
    data->setData(SourceRowMime, QByteArray());
    drag->setMimeData(data);
    // exec runs its own event loop until the drop ends. The drag takes ownership of the mime data.
    // The result is IgnoreAction when no target accepted the drop.
    const Qt::DropAction result = drag->exec(Qt::MoveAction);
    // The cursor position passed on is in global screen coordinates.
    ListBox1EndDrag(result != Qt::IgnoreAction, QCursor::pos());
    // Consuming the move keeps the list's own mouse-move handling out of the drag.
    return true;
}

void TForm1::resizeEvent(QResizeEvent* event) {
    TFormBase::resizeEvent(event);
    FormResize(this);
}

void TForm1::FormResize(QObject* sender) {
    // Reruns the handler that shows the log window beside the main window, so it follows the new
    // size.
    CheckBoxWindowClick(sender);
}

void TForm1::changeEvent(QEvent* event) {
    TFormBase::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // A language change returns here, so it never reaches the window-state handling.
        ShowAfterAllChoice();
        return;
    }
    if (event->type() != QEvent::WindowStateChange) {
        return;
    }
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if (isMinimized()) {
        ApplicationEvents1Minimize(ApplicationEvents1);
    } else if (change->oldState() & Qt::WindowMinimized) {
        ApplicationEvents1Restore(ApplicationEvents1);
    }
}
