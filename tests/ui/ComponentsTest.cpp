/*
 * Tests the VCL-style component layer over Qt. It checks that components are found by name without
 * regard to case among the objects a form owns, that a form's ownership stops at another form, and
 * that tags and VCL class names come from the design. It also checks that an action's caption,
 * hint, enabled and visible state reach linked buttons and menu items. TProbeForm builds a form
 * from the compiled ProbeForm design plus a popup menu and a timer made in code, then links its
 * actions. Further tests cover double clicks on lists, a form's design properties and the
 * application's forms in creation order.
 */
#include "KorvexTestMain.h"
#include "ui/ActionLink.h"
#include "ui/Application.h"
#include "ui/Component.h"
#include "ui/Events.h"
#include "ui/FormBase.h"
#include "ui/FormResource.h"
#include "ui/VclClass.h"

#include "ui_ProbeForm.h"

#include <QAction>
#include <QDialog>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// A form built from a design, as the program's windows are.
class TProbeForm : public TFormBase<QMainWindow> {
    Q_OBJECT
public:
    // The objects made in code come after the design's, which is the order OwnedComponents
    // reports. They get object names because FindComponent matches by name, and LinkActions is
    // called last, on the finished form.
    TProbeForm() {
        ui.setupUi(this);
        PopupMenuSource = new QMenu(this);
        PopupMenuSource->setObjectName(QStringLiteral("PopupMenuSource"));
        PopupMenuSource->addAction(ui.MenuItemAdd);
        TimerShow = new QTimer(this);
        TimerShow->setObjectName(QStringLiteral("TimerShow"));
        LinkActions(this);
    }

    Ui::TProbeForm ui;
    QMenu* PopupMenuSource;
    QTimer* TimerShow;
};

// A form over a plain widget is a TForm all the same.
class TWidgetForm : public TFormBase<QWidget> {
    Q_OBJECT
};

// Takes over the dialog's constructors so it can be created with a parent form, as the ownership
// test does.
class TOtherForm : public TFormBase<QDialog> {
    Q_OBJECT
public:
    using TFormBase::TFormBase;
};

class ComponentsTest : public QObject {
    Q_OBJECT
private slots:
    // Lookup ignores case and finds controls inside panels, actions and objects made in code; it
    // gives null for an unknown or empty name or a null owner.
    void findComponentIgnoresCaseAndReachesIntoPanels() {
        TProbeForm form;
        QCOMPARE(FindComponent(&form, QStringLiteral("buttonadd")), form.ui.ButtonAdd);
        QCOMPARE(FindComponent(&form, QStringLiteral("LISTVIEWPRESETS")), form.ui.ListViewPresets);
        QCOMPARE(FindComponent(&form, QStringLiteral("actionaddsource")), form.ui.ActionAddSource);
        QCOMPARE(FindComponent(&form, QStringLiteral("TimerShow")), form.TimerShow);
        QCOMPARE(FindComponent(&form, QStringLiteral("NoSuchControl")), nullptr);
        // The form owns the controls on its panels; a panel owns nothing.
        QCOMPARE(FindComponent(form.ui.PanelTop, QStringLiteral("ButtonAdd")), nullptr);
        QCOMPARE(FindComponent(&form, QString()), nullptr);
        QCOMPARE(FindComponent(nullptr, QStringLiteral("ButtonAdd")), nullptr);
        // Layouts and Qt's internal parts are no components.
        QCOMPARE(FindComponent(&form, QStringLiteral("verticalLayout")), nullptr);
        QCOMPARE(FindComponent(&form, QStringLiteral("qt_scrollarea_viewport")), nullptr);
    }

    // A form made as a child of another form owns its own components. The outer form's lookup does
    // not reach into it, and ComponentOwner gives the inner form for the label and the outer form
    // for its own controls.
    void aFormOwnsItsComponentsButNotAnotherForm() {
        TProbeForm form;
        auto* other = new TOtherForm(&form);
        auto* inner = new QLabel(other);
        inner->setObjectName(QStringLiteral("InnerLabel"));
        QCOMPARE(FindComponent(&form, QStringLiteral("InnerLabel")), nullptr);
        QCOMPARE(FindComponent(other, QStringLiteral("InnerLabel")), inner);
        QCOMPARE(ComponentOwner(inner), other);
        QCOMPARE(ComponentOwner(form.ui.ButtonAdd), &form);
        QCOMPARE(ComponentOwner(form.ui.MenuItemAdd), &form);
        // In the order of the design: the compiled design makes its actions first, and raising
        // a control moves it among its siblings; then what the form made in code.
        form.ui.ButtonAdd->raise();
        const QList<QObject*> owned = OwnedComponents(&form);
        QVERIFY(owned.indexOf(form.ui.PanelTop) < owned.indexOf(form.ui.ButtonAdd));
        QVERIFY(owned.indexOf(form.ui.ButtonAdd) < owned.indexOf(form.ui.Label1));
        QVERIFY(owned.indexOf(form.ui.ListViewPresets) < owned.indexOf(form.ui.ActionAddSource));
        QVERIFY(owned.indexOf(form.ui.ActionAddSource) < owned.indexOf(form.ui.MenuItemAdd));
        QVERIFY(owned.indexOf(form.ui.MenuItemAdd) < owned.indexOf(form.PopupMenuSource));
        QVERIFY(owned.indexOf(form.PopupMenuSource) < owned.indexOf(form.TimerShow));
    }

    void tagComesFromTheDesign() {
        TProbeForm form;
        // The label's tag 3 comes from the design; a control without one, and a null pointer, read
        // 0, and SetTag overrides the value.
        QCOMPARE(Tag(form.ui.Label1), 3);
        QCOMPARE(Tag(form.ui.ButtonAdd), 0);
        SetTag(form.ui.ButtonAdd, 5);
        QCOMPARE(Tag(form.ui.ButtonAdd), 5);
        QCOMPARE(Tag(nullptr), 0);
    }

    // Each row names a component of the probe form and the VCL class name it must report; the form
    // itself is listed under its own class name.
    void vclClassNames_data() {
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("vclClass");
        const QList<QPair<const char*, const char*>> rows = {
            {"TProbeForm", "TProbeForm"},
            {"PanelTop", "TPanel"},
            {"ButtonAdd", "TButton"},
            {"ButtonHelp", "TButton"},
            {"Label1", "TLabel"},
            {"StaticText1", "TStaticText"},
            {"CheckListBox1", "TCheckListBox"},
            {"ListBox1", "TListBox"},
            {"Edit1", "TEdit"},
            {"Memo1", "TMemo"},
            {"CheckBoxWindow", "TCheckBox"},
            {"ComboBox1", "TComboBox"},
            {"ProgressBar1", "TProgressBar"},
            {"ListViewPresets", "TListView"},
            {"ActionAddSource", "TAction"},
            {"MenuItemAdd", "TMenuItem"},
            {"PopupMenuSource", "TPopupMenu"},
            {"TimerShow", "TTimer"},
        };
        for (const auto& [name, vcl] : rows)
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(vcl);
    }
    void vclClassNames() {
        QFETCH(QString, component);
        QFETCH(QString, vclClass);
        TProbeForm form;
        QObject* object =
            component == QStringLiteral("TProbeForm") ? &form : FindComponent(&form, component);
        QVERIFY(object);
        QCOMPARE(VclClassName(object), vclClass);
    }

    // Rows pair a component with a VCL class and whether it descends from it. A check list box
    // counts as a TCustomListBox but not a TListBox, and a form over a plain QWidget is still a
    // TForm.
    void vclAncestry_data() {
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("vclClass");
        QTest::addColumn<bool>("inherits");
        const QList<std::tuple<const char*, const char*, bool>> rows = {
            {"Memo1", "TCustomEdit", true},         {"Edit1", "TCustomEdit", true},
            {"Edit1", "TWinControl", true},         {"Label1", "TWinControl", false},
            {"Label1", "TControl", true},           {"StaticText1", "TCustomEdit", false},
            {"CheckListBox1", "TListBox", false},   {"CheckListBox1", "TCustomListBox", true},
            {"ListBox1", "TListBox", true},         {"TProbeForm", "TForm", true},
            {"TProbeForm", "TProbeForm", true},     {"TProbeForm", "TWinControl", true},
            {"ListViewPresets", "TListView", true}, {"MenuItemAdd", "TControl", false},
            {"MenuItemAdd", "TComponent", true},    {"PanelTop", "TCustomGroupBox", false},
            {"WidgetForm", "TForm", true},          {"WidgetForm", "TPanel", false},
        };
        for (const auto& [name, vcl, inherits] : rows)
            QTest::newRow((std::string(name) + " " + vcl).c_str())
                << QString::fromLatin1(name) << QString::fromLatin1(vcl) << inherits;
    }
    void vclAncestry() {
        QFETCH(QString, component);
        QFETCH(QString, vclClass);
        QFETCH(bool, inherits);
        TProbeForm form;
        TWidgetForm widgetForm;
        QObject* object = component == QStringLiteral("TProbeForm") ? &form
                          : component == QStringLiteral("WidgetForm")
                              ? &widgetForm
                              : FindComponent(&form, component);
        QVERIFY(object);
        QCOMPARE(InheritsVcl(object, vclClass), inherits);
    }

    // The button and the menu item link to the action, while the label has none; every later
    // change of the action's text, hint, enabled or visible state reaches both.
    void actionStateReachesButtonAndMenuItemLive() {
        TProbeForm form;
        form.show();
        QAction* action = form.ui.ActionAddSource;
        QPushButton* button = form.ui.ButtonAdd;
        QAction* item = form.ui.MenuItemAdd;
        QCOMPARE(AssignedAction(button), action);
        QCOMPARE(AssignedAction(item), action);
        QCOMPARE(AssignedAction(form.ui.Label1), nullptr);
        // Linking copies the action's state over the design texts.
        QCOMPARE(button->text(), QStringLiteral("Добавить"));
        QCOMPARE(item->text(), QStringLiteral("Добавить"));
        QCOMPARE(button->toolTip(), QStringLiteral("Добавить файлы"));

        action->setText(QStringLiteral("Add"));
        action->setToolTip(QStringLiteral("Add files"));
        QCOMPARE(button->text(), QStringLiteral("Add"));
        QCOMPARE(item->text(), QStringLiteral("Add"));
        QCOMPARE(button->toolTip(), QStringLiteral("Add files"));
        QCOMPARE(item->toolTip(), QStringLiteral("Add files"));
        action->setEnabled(false);
        QVERIFY(!button->isEnabled());
        QVERIFY(!item->isEnabled());
        action->setEnabled(true);
        action->setVisible(false);
        QVERIFY(button->isHidden());
        QVERIFY(!item->isVisible());
        action->setVisible(true);
        QVERIFY(!button->isHidden());
        QVERIFY(item->isVisible());
    }

    // A window's own rules disable a linked control (no file to delete); a later change of the
    // action passes on only what changed, so a new caption or hint leaves the control as the
    // rules set it, while a change of the action's own state still reaches it.
    void aChangePassesOnOnlyWhatChanged_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("caption") << QStringLiteral("caption");
        QTest::newRow("hint") << QStringLiteral("hint");
        QTest::newRow("caption and hint") << QStringLiteral("both");
    }
    void aChangePassesOnOnlyWhatChanged() {
        QFETCH(QString, change);
        TProbeForm form;
        form.show();
        QAction* action = form.ui.ActionAddSource;
        QPushButton* button = form.ui.ButtonAdd;
        QAction* item = form.ui.MenuItemAdd;
        // These three settings stand for the window's own rules and must survive the action's
        // later caption and hint changes.
        button->setEnabled(false);
        button->setToolTip(QStringLiteral("own hint"));
        item->setVisible(false);
        // The hint row changes only the tooltip, the caption row only the text, and the both row
        // changes each.
        if (change != QStringLiteral("hint"))
            action->setText(QStringLiteral("Add"));
        if (change != QStringLiteral("caption"))
            action->setToolTip(QStringLiteral("Add files"));
        QVERIFY(!button->isEnabled());
        QVERIFY(!item->isVisible());
        // Text follows the action except in the hint row, where the design caption stays; the
        // tooltip keeps the rule's own hint only in the caption row.
        QCOMPARE(button->text(), change == QStringLiteral("hint") ? QStringLiteral("Добавить")
                                                                  : QStringLiteral("Add"));
        QCOMPARE(button->toolTip(), change == QStringLiteral("caption")
                                        ? QStringLiteral("own hint")
                                        : QStringLiteral("Add files"));
        // Turning the action off and on changes its enabled state, so the button becomes enabled
        // again; the item stays hidden because visibility never changed.
        action->setEnabled(false);
        action->setEnabled(true);
        QVERIFY(button->isEnabled());
        QVERIFY(!item->isVisible());
    }

    void clickOnButtonOrItemRunsTheActionOnce() {
        TProbeForm form;
        // Counts triggered emissions, so a control linked twice would show two runs per click.
        QSignalSpy runs(form.ui.ActionAddSource, &QAction::triggered);
        form.ui.ButtonAdd->click();
        QCOMPARE(runs.count(), 1);
        form.ui.MenuItemAdd->trigger();
        QCOMPARE(runs.count(), 2);
        // Linking again adds no second link.
        QCOMPARE(LinkActions(&form), 0);
        form.ui.ButtonAdd->click();
        QCOMPARE(runs.count(), 3);
    }

    // Wherever the left button's double click lands on a list, on a row or below the last one,
    // it raises the list's OnDblClick once; the right button's does not.
    void aDoubleClickAnywhereOnAListRaisesItsOnDblClick() {
        QListWidget list;
        list.addItems({QStringLiteral("one"), QStringLiteral("two")});
        list.resize(200, 200);
        list.show();
        // Waits until the list is on screen, so the synthesized mouse events reach a mapped
        // window.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QList<QObject*> senders;
        // The handler records each sender, so the test can count raises and check that the list is
        // the sender.
        SetOnDblClick(&list, [&senders](QObject* sender) { senders << sender; });
        // visualItemRect is in viewport coordinates; the point 40 pixels below the last row is
        // checked to hit no item before it is used.
        const QRect last = list.visualItemRect(list.item(1));
        const QPoint below(last.center().x(), last.bottom() + 40);
        QVERIFY(list.itemAt(below) == nullptr);
        const auto doubleClick = [&](Qt::MouseButton button, QPoint point) {
            senders.clear();
            // Each double click starts from an empty record, and the point is mapped from the
            // viewport to the list because the events go to the list's window.
            QTest::mouseDClick(list.windowHandle(), button, {},
                               list.viewport()->mapTo(&list, point));
            return senders;
        };
        const QList<QObject*> once{&list};
        QCOMPARE(doubleClick(Qt::LeftButton, last.center()), once);
        QCOMPARE(doubleClick(Qt::LeftButton, below), once);
        QCOMPARE(doubleClick(Qt::RightButton, below), QList<QObject*>());
        senders.clear();
        // A single left click, even on empty space, must raise nothing.
        QTest::mouseClick(list.windowHandle(), Qt::LeftButton, {},
                          list.viewport()->mapTo(&list, below));
        QVERIFY(senders.isEmpty());
    }

    void formResourceGivesTheDesignValuesOfTheFormClass() {
        TProbeForm form;
        TOtherForm other;
        QByteArray design;
        // ReadFormResource fills design with the form class's design text and reports whether the
        // class has one.
        QVERIFY(ReadFormResource(&form, design));
        QVERIFY(design.contains("<class>TProbeForm</class>"));
        QCOMPARE(FormResourceProperty(&form, QStringLiteral("PixelsPerInch")),
                 std::optional<QString>(QStringLiteral("96")));
        QCOMPARE(FormResourceProperty(&form, QStringLiteral("TextHeight")),
                 std::optional<QString>(QStringLiteral("13")));
        // A control's property is not the form's; a class without a design has none.
        QCOMPARE(FormResourceProperty(&form, QStringLiteral("tag")), std::nullopt);
        // Names match with case: TextHeight gives 13, but textheight gives none.
        QCOMPARE(FormResourceProperty(&form, QStringLiteral("textheight")), std::nullopt);
        QVERIFY(!ReadFormResource(&other, design));
        QCOMPARE(FormResourceProperty(&other, QStringLiteral("TextHeight")), std::nullopt);
        QCOMPARE(FormResourceProperty(nullptr, QStringLiteral("TextHeight")), std::nullopt);
    }

    void applicationListsFormsInCreationOrder() {
        // Counts are taken relative to the forms already alive, so the checks do not depend on
        // forms made earlier.
        const int before = Application::ComponentCount();
        // The forms are created without a parent, yet the application lists and owns them.
        auto* first = new TProbeForm;
        auto* second = new TOtherForm;
        second->setObjectName(QStringLiteral("OtherForm"));
        QCOMPARE(Application::ComponentCount(), before + 2);
        // The application object owns the forms.
        QCOMPARE(OwnedComponents(qApp).mid(before), (QList<QObject*>{first, second}));
        QCOMPARE(FindComponent(qApp, QStringLiteral("otherform")), second);
        QCOMPARE(Application::Components(before), first);
        QCOMPARE(Application::Components(before + 1), second);
        QCOMPARE(Application::Components(before + 2), nullptr);
        delete first;
        // Deleting a form removes it from the list and moves the later form down to its index.
        QCOMPARE(Application::Components(before), second);
        delete second;
        QCOMPARE(Application::ComponentCount(), before);
    }
};

// Starts the tests with the program's application object instead of a plain QApplication.
KORVEX_QTEST_MAIN(ComponentsTest)
#include "ComponentsTest.moc"
