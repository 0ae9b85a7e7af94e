/*
 * Links a button or menu item (the client) to an action, so that the client mirrors the action's
 * caption, hint, enabled and visible state and runs the action when used. The constructor connects
 * the action's changed signal to passOnChanges and the client's click or trigger to the action. It
 * then calls copyAll, which sets the client and records in passed_ what it sent; passOnChanges
 * later compares against passed_. LinkActions builds the links from each component's action
 * property, and AssignedAction finds a link again among the client's children.
 */
#include "ui/ActionLink.h"

#include "ui/Component.h"

#include <QAbstractButton>
#include <QAction>
#include <QVariant>

namespace {

// The four properties a link passes on, over the two kinds of client.
void setCaption(QObject* client, const QString& text) {
    if (auto* button = qobject_cast<QAbstractButton*>(client))
        button->setText(text);
    else if (auto* item = qobject_cast<QAction*>(client))
        item->setText(text);
}

void setHint(QObject* client, const QString& text) {
    if (auto* button = qobject_cast<QAbstractButton*>(client))
        button->setToolTip(text);
    else if (auto* item = qobject_cast<QAction*>(client))
        item->setToolTip(text);
}

void setEnabled(QObject* client, bool enabled) {
    if (auto* button = qobject_cast<QAbstractButton*>(client))
        button->setEnabled(enabled);
    else if (auto* item = qobject_cast<QAction*>(client))
        item->setEnabled(enabled);
}

void setVisible(QObject* client, bool visible) {
    if (auto* button = qobject_cast<QAbstractButton*>(client))
        button->setVisible(visible);
    else if (auto* item = qobject_cast<QAction*>(client))
        item->setVisible(visible);
}

} // namespace

// The link is the client's child and the receiver of every connection, so the link and its
// connections go away with the client; action must be live here, because copyAll reads it without
// a check.
TActionLink::TActionLink(QObject* client, QAction* action)
    : QObject(client), client_(client), action_(action) {
    connect(action, &QAction::changed, this, &TActionLink::passOnChanges);
    if (auto* button = qobject_cast<QAbstractButton*>(client)) {
        connect(button, &QAbstractButton::clicked, this, [this] {
            // action_ is a QPointer, which becomes null once the action is destroyed, so a later
            // click then does nothing.
            if (action_)
                action_->trigger();
        });
    } else if (auto* item = qobject_cast<QAction*>(client)) {
        connect(item, &QAction::triggered, this, [this] {
            if (action_)
                action_->trigger();
        });
    }
    copyAll();
}

void TActionLink::copyAll() {
    passed_ = {action_->text(), action_->toolTip(), action_->isEnabled(), action_->isVisible()};
    setCaption(client_, passed_.Caption);
    setHint(client_, passed_.Hint);
    setEnabled(client_, passed_.Enabled);
    setVisible(client_, passed_.Visible);
}

// QAction::changed names no property. Passing on all four would undo what the window's own
// rules did to the control since (a new caption re-enabling a button the rules disabled), so
// only what differs from the last state passed on goes to the client.
void TActionLink::passOnChanges() {
    if (!action_)
        return;
    if (const QString caption = action_->text(); caption != passed_.Caption) {
        passed_.Caption = caption;
        setCaption(client_, caption);
    }
    if (const QString hint = action_->toolTip(); hint != passed_.Hint) {
        passed_.Hint = hint;
        setHint(client_, hint);
    }
    if (const bool enabled = action_->isEnabled(); enabled != passed_.Enabled) {
        passed_.Enabled = enabled;
        setEnabled(client_, enabled);
    }
    if (const bool visible = action_->isVisible(); visible != passed_.Visible) {
        passed_.Visible = visible;
        setVisible(client_, visible);
    }
}

int LinkActions(QObject* form) {
    int links = 0;
    for (QObject* component : OwnedComponents(form)) {
        const QString name = component->property("action").toString();
        // Skipping a component that already has a link keeps a second call from linking it twice.
        if (name.isEmpty() || AssignedAction(component))
            continue;
        auto* action = qobject_cast<QAction*>(FindComponent(form, name));
        // An action naming itself would trigger itself again from its own triggered signal.
        if (!action || action == component)
            continue;
        // Other controls can't show an action's state this way, so they get no link and aren't
        // counted.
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
