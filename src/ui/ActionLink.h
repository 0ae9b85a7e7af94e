#pragma once

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QString>

// A control or menu item linked to an action: it shows the action's caption, hint, enabled and
// visible state, follows every change of them, and runs the action when clicked or chosen.
class TActionLink : public QObject {
    Q_OBJECT
public:
    // client: a button (QAbstractButton) or a menu item (QAction); the link is its child.
    TActionLink(QObject* client, QAction* action);

    QAction* Action() const { return action_.data(); }

private:
    // The action's state as the link last passed it on.
    struct TLinkedState {
        QString Caption;
        QString Hint;
        bool Enabled = true;
        bool Visible = true;
    };

    void copyAll();
    void passOnChanges();

    QObject* client_;
    QPointer<QAction> action_;
    TLinkedState passed_;
};

// Links every owned component of the form whose `action` property names an action of the form.
// Called once when the form is built; returns the number of links made.
int LinkActions(QObject* form);

// The action linked to a control or menu item; null when none is assigned.
QAction* AssignedAction(const QObject* component);
