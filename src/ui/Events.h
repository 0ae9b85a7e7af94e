#pragma once

#include <functional>

class QObject;

// A form's handler for a control's event; sender is the control, or null when the program calls
// the handler itself.
using TNotifyEvent = std::function<void(QObject* sender)>;

// What closing a form does, as its close handler decides: nothing, hide it, destroy it, or
// minimise it.
enum TCloseAction { caNone, caHide, caFree, caMinimize };

// Assigns the control's OnClick and OnChange handlers and connects them to the control's own
// signal, so that the control raises them with itself as sender: OnClick on a check box or radio
// button when its tick changes (by the user or by code), on another button when it is clicked,
// on a menu item or action when it is chosen, on a combo box when the user picks an item;
// OnChange on an edit when its text changes, on a combo box when the user picks an item.
// Assigning again replaces the handler; an empty handler unassigns it.
void SetOnClick(QObject* control, TNotifyEvent handler);
void SetOnChange(QObject* control, TNotifyEvent handler);
// OnDblClick of a list or another scrolled control: a double click of the left button anywhere
// on it, on a row or in the empty space below the last one. That double click does nothing
// else in the control.
void SetOnDblClick(QObject* control, TNotifyEvent handler);

// Calls the assigned handler with the given sender; false when none is assigned.
bool CallOnClick(QObject* control, QObject* sender);
bool CallOnChange(QObject* control, QObject* sender);
