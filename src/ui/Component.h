#pragma once

#include <QList>
#include <QString>

class QObject;

// The component model the forms rely on. A form owns the named objects of its design: its named
// descendants, not crossing into another form and leaving out layouts and Qt's own internal
// parts, in the order of the design (its form resource), then those made in code in the order
// they were made. The top object of a tree outside any form
// owns its tree the same way; a control on a form owns nothing. The application object
// (qApp) owns the forms, in creation order. A component's name is its objectName.

QList<QObject*> OwnedComponents(const QObject* owner);
// The owned component of that name, letter case ignored; null for a null owner or no match.
QObject* FindComponent(const QObject* owner, const QString& name);
// The form (or, outside a form, the topmost object) that owns the component; null for a form
// without an owner and for null.
QObject* ComponentOwner(const QObject* component);

// The design's Tag: the `tag` property, 0 when unset.
int Tag(const QObject* component);
void SetTag(QObject* component, int tag);
