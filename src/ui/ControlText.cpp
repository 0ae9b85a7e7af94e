/*
 * Reads and sets a component's caption, hint and item list by testing its class in a fixed order
 * and using the first match. Forms, recognised as TMessageTarget widgets, come first and use the
 * window title. An action's hint reads as empty while it equals Qt's default tooltip built from
 * the caption. Item lists belong to combo boxes and to radio groups; a radio group's items are its
 * unnamed direct radio buttons, which are rebuilt on each set.
 */
#include "ui/ControlText.h"

#include "ui/MessageTarget.h"
#include "ui/VclClass.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

namespace {

bool isForm(const QObject* component) {
    return dynamic_cast<const TMessageTarget*>(component) != nullptr;
}

// A radio group's buttons are its own parts, unnamed; a named button placed in it is a
// component of the form and never replaced.
QList<QRadioButton*> groupButtons(const QObject* group) {
    QList<QRadioButton*> buttons;
    for (QRadioButton* button :
         group->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (button->objectName().isEmpty())
            buttons.append(button);
    return buttons;
}

// Both conditions must hold: a group box of another VCL class has a title but no items.
bool isRadioGroup(const QObject* component) {
    return qobject_cast<const QGroupBox*>(component) &&
           InheritsVcl(component, QStringLiteral("TRadioGroup"));
}

void replaceGroupButtons(QGroupBox* group, const QStringList& items) {
    const QList<QRadioButton*> old = groupButtons(group);
    // The last checked old button wins. With old buttons A, B, C and B checked, checked is 1, so
    // new items X, Y check Y, and a single new item checks none.
    int checked = -1;
    for (int i = 0; i < old.size(); ++i)
        if (old[i]->isChecked())
            checked = i;
    qDeleteAll(old);
    // A group without a layout gets a vertical one; an existing layout of any kind takes the new
    // buttons as it is.
    if (!group->layout())
        new QVBoxLayout(group);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], group);
        button->setChecked(i == checked);
        group->layout()->addWidget(button);
    }
}

// An action without a hint of its own reports its caption, stripped, as its tooltip.
QString defaultActionTip(const QString& caption) {
    // A throwaway action yields Qt's default tooltip for the caption, for instance Save for &Save,
    // so the real tooltip can be compared with it.
    QAction probe;
    probe.setText(caption);
    return probe.toolTip();
}

} // namespace

QString ControlText(const QObject* component) {
    if (!component)
        return {};
    if (isForm(component) && component->isWidgetType())
        return static_cast<const QWidget*>(component)->windowTitle();
    if (auto* label = qobject_cast<const QLabel*>(component))
        return label->text();
    // QAbstractButton covers push buttons, check boxes and radio buttons alike.
    if (auto* button = qobject_cast<const QAbstractButton*>(component))
        return button->text();
    if (auto* action = qobject_cast<const QAction*>(component))
        return action->text();
    // A radio group is a group box, so its caption is the title.
    if (auto* group = qobject_cast<const QGroupBox*>(component))
        return group->title();
    if (auto* edit = qobject_cast<const QLineEdit*>(component))
        return edit->text();
    if (auto* memo = qobject_cast<const QPlainTextEdit*>(component))
        return memo->toPlainText();
    if (auto* memo = qobject_cast<const QTextEdit*>(component))
        return memo->toPlainText();
    return {};
}

void SetControlText(QObject* component, const QString& text) {
    if (!component)
        return;
    if (isForm(component) && component->isWidgetType())
        static_cast<QWidget*>(component)->setWindowTitle(text);
    else if (auto* label = qobject_cast<QLabel*>(component))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(component))
        button->setText(text);
    else if (auto* action = qobject_cast<QAction*>(component))
        action->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(component))
        group->setTitle(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(component))
        edit->setText(text);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(component))
        memo->setPlainText(text);
    else if (auto* memo = qobject_cast<QTextEdit*>(component))
        memo->setPlainText(text);
}

QString ControlHint(const QObject* component) {
    if (auto* action = qobject_cast<const QAction*>(component))
        return action->toolTip() == defaultActionTip(action->text()) ? QString()
                                                                     : action->toolTip();
    if (component && component->isWidgetType())
        return static_cast<const QWidget*>(component)->toolTip();
    return {};
}

void SetControlHint(QObject* component, const QString& text) {
    if (auto* action = qobject_cast<QAction*>(component))
        action->setToolTip(text);
    else if (component && component->isWidgetType())
        static_cast<QWidget*>(component)->setToolTip(text);
}

QStringList ControlItems(const QObject* component) {
    QStringList items;
    if (auto* combo = qobject_cast<const QComboBox*>(component)) {
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
    } else if (component && isRadioGroup(component)) {
        for (const QRadioButton* button : groupButtons(component))
            items << button->text();
    }
    return items;
}

void SetControlItems(QObject* component, const QStringList& items) {
    if (auto* combo = qobject_cast<QComboBox*>(component)) {
        // Clearing first replaces the items rather than appending to them; the combo's previous
        // selection is not kept.
        combo->clear();
        combo->addItems(items);
    } else if (component && isRadioGroup(component)) {
        // The cast holds because isRadioGroup has already checked for a QGroupBox.
        replaceGroupButtons(static_cast<QGroupBox*>(component), items);
    }
}
