#pragma once

#include <QString>
#include <QStringList>

class QObject;

// The texts of a component as the language files read and set them. Every function accepts
// null and a component of a class without the text in question (nothing happens, empty text).

// What a control shows as its caption: a form's title, the caption of a label, button, check
// box, radio button, action or menu item, a group box's title, an edit's or memo's whole
// content.
QString ControlText(const QObject* component);
void SetControlText(QObject* component, const QString& text);

// The hint: a control's, action's or menu item's tooltip.
QString ControlHint(const QObject* component);
void SetControlHint(QObject* component, const QString& text);

// The item list of a combo box or a radio group (the captions of its buttons, in order).
QStringList ControlItems(const QObject* component);
// Replaces the items; a radio group keeps its checked position while it exists.
void SetControlItems(QObject* component, const QStringList& items);
