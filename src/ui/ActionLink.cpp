#include "ActionLink.h"

#include "Component.h"

#include <QAbstractButton>
#include <QAction>
#include <QVariant>

TActionLink::TActionLink(QObject* client, QAction* action)
    : QObject(client), client_(client), action_(action) {
    connect(action, &QAction::changed, this, &TActionLink::update);
    if (auto* button = qobject_cast<QAbstractButton*>(client)) {
        connect(button, &QAbstractButton::clicked, this, [this] {
            if (action_)
                action_->trigger();
        });
    } else if (auto* item = qobject_cast<QAction*>(client)) {
        connect(item, &QAction::triggered, this, [this] {
            if (action_)
                action_->trigger();
        });
    }
    update();
}

void TActionLink::update() {
    if (!action_)
        return;
    if (auto* button = qobject_cast<QAbstractButton*>(client_)) {
        button->setText(action_->text());
        button->setToolTip(action_->toolTip());
        button->setEnabled(action_->isEnabled());
        button->setVisible(action_->isVisible());
    } else if (auto* item = qobject_cast<QAction*>(client_)) {
        item->setText(action_->text());
        item->setToolTip(action_->toolTip());
        item->setEnabled(action_->isEnabled());
        item->setVisible(action_->isVisible());
    }
}

int LinkActions(QObject* form) {
    int links = 0;
    for (QObject* component : OwnedComponents(form)) {
        const QString name = component->property("action").toString();
        if (name.isEmpty() || AssignedAction(component))
            continue;
        auto* action = qobject_cast<QAction*>(FindComponent(form, name));
        if (!action || action == component)
            continue;
        if (!qobject_cast<QAbstractButton*>(component) && !qobject_cast<QAction*>(component))
            continue;
        new TActionLink(component, action);
        ++links;
    }
    return links;
}

QAction* AssignedAction(const QObject* component) {
    if (!component)
        return nullptr;
    auto* link = component->findChild<TActionLink*>(QString(), Qt::FindDirectChildrenOnly);
    return link ? link->Action() : nullptr;
}
