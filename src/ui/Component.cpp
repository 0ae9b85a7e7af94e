#include "ui/Component.h"

#include "ui/Application.h"
#include "ui/FormResource.h"
#include "ui/MessageTarget.h"

#include <QCoreApplication>
#include <QLayout>
#include <QObject>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace {

bool isForm(const QObject* object) {
    return dynamic_cast<const TMessageTarget*>(object) != nullptr;
}

bool isComponent(const QObject* object) {
    const QString name = object->objectName();
    return !name.isEmpty() && !name.startsWith(QStringLiteral("qt_")) &&
           !qobject_cast<const QLayout*>(object);
}

void collect(const QObject* parent, QList<QObject*>& out) {
    for (QObject* child : parent->children()) {
        if (isForm(child))
            continue;
        if (isComponent(child))
            out.append(child);
        collect(child, out);
    }
}

// A form owns its design; so does the top object of a tree outside any form. A control placed
// on a form owns nothing, as the form owns the controls on its panels too.
bool ownsComponents(const QObject* object) {
    return isForm(object) || !object->parent();
}

// Qt keeps a widget's children in stacking order, which raising a widget changes and which
// puts a compiled design's actions first; the design file keeps the order of the design.
void putInDesignOrder(const QObject* form, QList<QObject*>& components) {
    const QHash<QString, int>& positions = FormDesignPositions(form);
    if (positions.isEmpty())
        return;
    const auto position = [&positions](const QObject* component) {
        return positions.value(component->objectName(), std::numeric_limits<int>::max());
    };
    std::stable_sort(
        components.begin(), components.end(),
        [&position](const QObject* a, const QObject* b) { return position(a) < position(b); });
}

} // namespace

QList<QObject*> OwnedComponents(const QObject* owner) {
    QList<QObject*> out;
    if (owner && owner == QCoreApplication::instance()) {
        for (int i = 0; i < Application::ComponentCount(); ++i)
            out.append(Application::Components(i));
    } else if (owner && ownsComponents(owner)) {
        collect(owner, out);
        if (isForm(owner))
            putInDesignOrder(owner, out);
    }
    return out;
}

QObject* FindComponent(const QObject* owner, const QString& name) {
    if (!owner || name.isEmpty())
        return nullptr;
    for (QObject* component : OwnedComponents(owner))
        if (component->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return component;
    return nullptr;
}

QObject* ComponentOwner(const QObject* component) {
    if (!component)
        return nullptr;
    QObject* owner = component->parent();
    while (owner && !isForm(owner) && owner->parent())
        owner = owner->parent();
    return owner;
}

int Tag(const QObject* component) {
    return component ? component->property("tag").toInt() : 0;
}

void SetTag(QObject* component, int tag) {
    if (component)
        component->setProperty("tag", tag);
}
