#pragma once

class QMenu;
class QObject;
class QWidget;

// The fonts the designs name, mapped to the nearest ones a Linux desktop has. Called before a
// form is built; repeated calls change nothing.
void InstallDesignFontSubstitutes();

// The design settings that Qt Designer has no property for, read from the form's dynamic
// properties: a control's popup menu (`popupMenu`), a split button's drop-down menu
// (`dropDownMenu`), a menu's default item (`defaultItem`), a button's modal result
// (`modalResult`), the first sizes of a splitter's panes (`designHeight`), and the shortcuts
// of actions and menu items.
void ApplyDesignSettings(QWidget* form);

// The control whose popup menu is showing or last showed; null before the first popup.
QObject* PopupComponent(const QMenu* menu);
