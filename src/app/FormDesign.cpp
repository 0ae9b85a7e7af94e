#include "app/FormDesign.h"

#include "ui/ActionLink.h"
#include "ui/Component.h"
#include "ui/VclClass.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QDialog>
#include <QFont>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

namespace {

const char* const PopupComponentProperty = "popupComponent";

QMenu* ownedMenu(QWidget* form, const QObject* component, const char* property) {
    const QString name = component->property(property).toString();
    return name.isEmpty() ? nullptr : qobject_cast<QMenu*>(FindComponent(form, name));
}

void showPopup(QWidget* control, QMenu* menu, const QPoint& pos) {
    menu->setProperty(PopupComponentProperty, QVariant::fromValue<QObject*>(control));
    auto* area = qobject_cast<QAbstractScrollArea*>(control);
    const QWidget* origin = area ? area->viewport() : control;
    menu->popup(origin->mapToGlobal(pos));
}

// Whether an item's shortcut works: the action linked to it decides, else the item itself. A
// hidden action counts as disabled in Qt, so the item's own state cannot tell once the menu
// has hidden it.
bool shortcutEnabled(const QAction* item) {
    if (const QAction* action = AssignedAction(item))
        return action->isEnabled();
    return item->isEnabled() || !item->isVisible();
}

// An item's shortcut works while the control has the focus, whenever its action is enabled. The
// menu hides the items it does not offer at the moment it opens, and a hidden action's own
// shortcut would go with it, so the control holds a shortcut of its own that follows the item
// (whose link passes on every change of the linked action).
void bindItemShortcut(QWidget* control, QAction* item) {
    item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    auto* shortcut = new QShortcut(item->shortcut(), control);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(item, &QAction::changed, shortcut, [item, shortcut] {
        shortcut->setKey(item->shortcut());
        shortcut->setEnabled(shortcutEnabled(item));
    });
    QObject::connect(shortcut, &QShortcut::activated, item, [item] {
        if (QAction* action = AssignedAction(item))
            action->trigger();
        else
            item->trigger();
    });
}

// Right click shows the menu; its items' shortcuts work while the control has the focus.
void bindPopupMenu(QWidget* control, QMenu* menu) {
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(control, &QWidget::customContextMenuRequested, menu,
                     [control, menu](const QPoint& pos) { showPopup(control, menu, pos); });
    for (QAction* item : menu->actions()) {
        if (!item->shortcut().isEmpty())
            bindItemShortcut(control, item);
    }
}

// A splitter's panes start at their design heights (widths), when the design gives them.
void applyPaneSizes(QSplitter* splitter) {
    QList<int> sizes;
    for (int i = 0; i < splitter->count(); ++i) {
        const int designed = splitter->widget(i)->property("designHeight").toInt();
        if (designed <= 0)
            return;
        sizes.append(designed);
    }
    splitter->setSizes(sizes);
}

void applyToWidget(QWidget* form, QWidget* widget) {
    if (auto* splitter = qobject_cast<QSplitter*>(widget))
        applyPaneSizes(splitter);
    if (QMenu* menu = ownedMenu(form, widget, "popupMenu"))
        bindPopupMenu(widget, menu);
    if (auto* button = qobject_cast<QToolButton*>(widget))
        if (QMenu* menu = ownedMenu(form, widget, "dropDownMenu"))
            button->setMenu(menu);
    const int modalResult = widget->property("modalResult").toInt();
    auto* dialog = qobject_cast<QDialog*>(form);
    if (auto* button = qobject_cast<QPushButton*>(widget); button && dialog && modalResult)
        QObject::connect(button, &QPushButton::clicked, dialog,
                         [dialog, modalResult] { dialog->done(modalResult); });
}

void applyToAction(QWidget* form, QAction* action) {
    if (action->property("defaultItem").toBool()) {
        for (QObject* user : action->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(user))
                menu->setDefaultAction(action);
        // A menu's default item shows in bold, as it does on the desktop the design comes from.
        QFont bold = action->font();
        bold.setBold(true);
        action->setFont(bold);
    }
    // The action list's shortcuts work anywhere in the form.
    if (!action->shortcut().isEmpty() && VclClassName(action) == QStringLiteral("TAction"))
        form->addAction(action);
}

} // namespace

void InstallDesignFontSubstitutes() {
    static const bool installed = [] {
        QFont::insertSubstitutions(
            QStringLiteral("Tahoma"),
            {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
        QFont::insertSubstitutions(
            QStringLiteral("Lucida Console"),
            {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono")});
        return true;
    }();
    (void)installed;
}

void ApplyDesignSettings(QWidget* form) {
    for (QObject* component : OwnedComponents(form)) {
        if (component->isWidgetType())
            applyToWidget(form, static_cast<QWidget*>(component));
        else if (auto* action = qobject_cast<QAction*>(component))
            applyToAction(form, action);
    }
}

QObject* PopupComponent(const QMenu* menu) {
    return menu ? menu->property(PopupComponentProperty).value<QObject*>() : nullptr;
}
