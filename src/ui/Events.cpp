/*
 * Keeps each control's click, change and double-click handlers in a hidden QObject child of the
 * control, made on the first assignment and found again later by a search of direct children. That
 * child connects the control's own signals, chosen by its class, to slots that pass the control as
 * sender to whichever handler is stored. A double click is caught by an event filter on a scroll
 * area's viewport. CallOnClick and CallOnChange reach the same stored handlers from program code
 * without any signal.
 */
#include "ui/Events.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QObject>
#include <QPlainTextEdit>

namespace {

// The handlers of one control, kept as an unnamed child so that they live as long as it does.
class TEventTable : public QObject {
    Q_OBJECT
public:
    // The signals are connected once, when the table is made, so assigning a handler again only
    // swaps the stored function and never doubles a connection.
    explicit TEventTable(QObject* control) : QObject(control) { connectSignals(control); }

    TNotifyEvent OnClick;
    TNotifyEvent OnChange;
    TNotifyEvent OnDblClick;

    // Qt reports a double click on an item only; the control's own double click is the one its
    // viewport gets, wherever it lands.
    void watchDoubleClicks() {
        // A control that is not a scroll area gets no filter, so a double click never raises its
        // stored OnDblClick.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(parent()))
            area->viewport()->installEventFilter(this);
    }

protected:
    // Only a left double click with a handler set is consumed; returning false for everything else
    // lets the viewport act as before, and emptying the handler gives the double click back to the
    // control.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonDblClick || !OnDblClick ||
            static_cast<const QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        OnDblClick(parent());
        return true;
    }

private:
    void click() {
        if (OnClick)
            OnClick(parent());
    }
    void change() {
        if (OnChange)
            OnChange(parent());
    }

    void connectSignals(QObject* control) {
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            // A checkable button reports through toggled, so a tick changed by code also raises
            // OnClick; the slots take no arguments, so the signal's bool is dropped.
            if (button->isCheckable())
                connect(button, &QAbstractButton::toggled, this, &TEventTable::click);
            else
                connect(button, &QAbstractButton::clicked, this, &TEventTable::click);
        } else if (auto* action = qobject_cast<QAction*>(control)) {
            connect(action, &QAction::triggered, this, &TEventTable::click);
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            // activated is emitted only for a user's pick, so setting the index from code raises
            // neither handler; OnClick runs before OnChange.
            connect(combo, &QComboBox::activated, this, [this] {
                click();
                change();
            });
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            connect(edit, &QLineEdit::textChanged, this, &TEventTable::change);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
            connect(memo, &QPlainTextEdit::textChanged, this, &TEventTable::change);
        }
    }
};

// Only direct children are searched, so a table that belongs to a child control is never taken for
// this control's own.
TEventTable* tableOf(const QObject* control) {
    return control ? control->findChild<TEventTable*>(QString(), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

TEventTable* ensureTable(QObject* control) {
    TEventTable* table = tableOf(control);
    // The new table has the control as its parent, so Qt deletes it with the control.
    return table ? table : new TEventTable(control);
}

} // namespace

void SetOnClick(QObject* control, TNotifyEvent handler) {
    if (control)
        ensureTable(control)->OnClick = std::move(handler);
}

void SetOnChange(QObject* control, TNotifyEvent handler) {
    if (control)
        ensureTable(control)->OnChange = std::move(handler);
}

void SetOnDblClick(QObject* control, TNotifyEvent handler) {
    if (!control)
        return;
    TEventTable* table = ensureTable(control);
    table->OnDblClick = std::move(handler);
    table->watchDoubleClicks();
}

// No table is created here, so a control that never had a handler returns false; the sender is
// passed on as given, null included.
bool CallOnClick(QObject* control, QObject* sender) {
    TEventTable* table = tableOf(control);
    if (!table || !table->OnClick)
        return false;
    table->OnClick(sender);
    return true;
}

bool CallOnChange(QObject* control, QObject* sender) {
    TEventTable* table = tableOf(control);
    if (!table || !table->OnChange)
        return false;
    table->OnChange(sender);
    return true;
}

#include "Events.moc"
