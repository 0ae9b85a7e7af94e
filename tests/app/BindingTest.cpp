/*
 * Tests that stored parameters reach form controls and come back from them. TBindingForm builds
 * named controls, some on a panel and some straight on the form, and logs each click or change
 * handler call with its sender's name into `calls`. Its grouped list view holds two groups and
 * four items, two of them with the same caption. The tests apply a parameter set with
 * ApplyToControls and read it back with ReadFromControls, drive SetControlValue and
 * GetControlValue on each control class, check the JSON state text of the list view, and run a
 * seeded random check of ApplyListViewState.
 */
#include "KorvexTestMain.h"
#include "app/ListViewState.h"
#include "app/ParameterBinding.h"
#include "settings/Parameters.h"
#include "settings/TAppParameters.h"
#include "ui/Events.h"
#include "ui/FormBase.h"
#include "ui/GroupedListView.h"
#include "ui/QtText.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Four characters (backslash, r, backslash, n), not a carriage return and line feed; the
// check-list text in the tests uses this same form.
const QString Sep = QStringLiteral("\\r\\n");

// The widget is created with a parent, so Qt deletes it with the form. The object name set here is
// what the binding paths such as "Form1.Memo1" are matched against.
template <class T> T* named(QWidget* parent, const char* name) {
    auto* widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The controls the program binds, and one of every other class case, placed on panels as in
// the main window's design.
class TBindingForm : public TFormBase<QWidget> {
public:
    // ListViewPresets and Edit1 sit on PanelTop while the other controls are direct children of
    // the form; the path-walking test depends on this split.
    TBindingForm() {
        auto* panel = named<QWidget>(this, "PanelTop");
        ListViewPresets = named<TGroupedListView>(panel, "ListViewPresets");
        Edit1 = named<QLineEdit>(panel, "Edit1");
        CheckBoxWindow = named<QCheckBox>(this, "CheckBoxWindow");
        CheckBoxResultFolder = named<QCheckBox>(panel, "CheckBoxResultFolder");
        CheckListBox1 = named<QListWidget>(this, "CheckListBox1");
        // CheckListBox1 and ListBox1 are both QListWidget, so this property is what separates a
        // check list from a plain list box.
        CheckListBox1->setProperty("vclClass", QStringLiteral("TCheckListBox"));
        // "A" differs from "a" only in case; the check-list test ticks it to show that setting "a"
        // leaves it alone.
        for (const char* text : {"a", "b", "c", "A"}) {
            auto* item = new QListWidgetItem(QString::fromLatin1(text), CheckListBox1);
            item->setCheckState(Qt::Unchecked);
        }
        ListBox1 = named<QListWidget>(this, "ListBox1");
        ListBox1->addItems({QStringLiteral("one"), QStringLiteral("two")});
        ComboBox1 = named<QComboBox>(this, "ComboBox1");
        ComboBox1->addItems({QStringLiteral("x"), QStringLiteral("y")});
        Memo1 = named<QPlainTextEdit>(this, "Memo1");
        StaticText1 = named<QLabel>(this, "StaticText1");
        // Label1 gets no such property, and the tests expect a result of 2 for it while
        // StaticText1 binds.
        StaticText1->setProperty("vclClass", QStringLiteral("TStaticText"));
        Label1 = named<QLabel>(this, "Label1");
        GroupBox1 = named<QGroupBox>(this, "GroupBox1");
        // A non-radio child inside the group box; radio indexes still run 0 to 2 over Radios, so
        // this label must not count.
        named<QLabel>(GroupBox1, "GroupLabel");
        for (const char* name : {"Radio0", "Radio1", "Radio2"})
            Radios << named<QRadioButton>(GroupBox1, name);
        PopupMenu1 = named<QMenu>(this, "PopupMenu1");
        MenuItemFlag = new QAction(this);
        MenuItemFlag->setObjectName(QStringLiteral("MenuItemFlag"));
        PopupMenu1->addAction(MenuItemFlag);
        fillProfiles();
        recordSenders(CheckBoxWindow, "CheckBoxWindowClick");
        recordSenders(CheckBoxResultFolder, "CheckBoxResultFolderClick");
        recordSenders(MenuItemFlag, "MenuItemFlagClick");
        // The combo box gets both a click and a change handler, so the tests can check that both
        // are called and in which order.
        SetOnClick(ComboBox1, [this](QObject* s) { calls << call("ComboBox1Click", s); });
        SetOnChange(ComboBox1, [this](QObject* s) { calls << call("ComboBox1Change", s); });
    }

    // Builds the log entry "Handler(SenderName)", or "Handler(null)" when there is no sender, e.g.
    // "CheckBoxWindowClick(null)" for a call made by the binding itself.
    QString call(const char* handler, QObject* sender) const {
        return QString::fromLatin1(handler) + QLatin1Char('(') +
               (sender ? sender->objectName() : QStringLiteral("null")) + QLatin1Char(')');
    }

    TGroupedListView* ListViewPresets;
    QLineEdit* Edit1;
    QCheckBox* CheckBoxWindow;
    QCheckBox* CheckBoxResultFolder;
    QListWidget* CheckListBox1;
    QListWidget* ListBox1;
    QComboBox* ComboBox1;
    QPlainTextEdit* Memo1;
    QLabel* StaticText1;
    QLabel* Label1;
    QGroupBox* GroupBox1;
    QList<QRadioButton*> Radios;
    QMenu* PopupMenu1;
    QAction* MenuItemFlag;
    // Handler calls in the order they happened; tests clear it before the step they measure.
    QStringList calls;

private:
    // Registers a click handler on the control that logs `handler` with the sender through call().
    void recordSenders(QObject* control, const char* handler) {
        SetOnClick(control, [this, handler](QObject* s) { calls << call(handler, s); });
    }

    // The "Видео" header gives a non-ASCII group name, and the two "MP3" items at indexes 2 and 3
    // test duplicate captions. AddItem takes the ID that GroupID returns for each added group.
    // Every group then gains lgsCollapsible, so that flag is the baseline state the tests compare
    // against.
    void fillProfiles() {
        TGroupedListView& view = *ListViewPresets;
        const int video = view.GroupID(view.AddGroup(QStringLiteral("Видео")));
        const int audio = view.GroupID(view.AddGroup(QStringLiteral("Audio")));
        view.AddItem(QStringLiteral("MP4"), video, 0);
        view.AddItem(QStringLiteral("MKV \"10 bit\""), video, 1);
        view.AddItem(QStringLiteral("MP3"), audio, 2);
        view.AddItem(QStringLiteral("MP3"), audio, 3);
        for (int i = 0; i < view.GroupCount(); ++i)
            view.SetGroupState(i, view.GroupState(i) | lgsCollapsible);
    }
};

// Builds a parameter with the given name, type, value and binding path; the other fields are fixed
// to stNone, "General" and empty strings.
std::unique_ptr<TAppParameter> record(const char* name, int32_t type, const Variant& value,
                                      const char* path) {
    return std::make_unique<TAppParameter>(name, "", stNone, "General", type, value, path, "");
}

// The program's own main set, as its start-up declares it; freed when the test ends.
struct TMainSet {
    // DeclareMainParameters fills the global MainParameters. The destructor resets it so the next
    // test starts from a fresh set. Copying is deleted so that the reset runs only once.
    TMainSet() { DeclareMainParameters(); }
    ~TMainSet() { MainParameters.reset(); }
    TMainSet(const TMainSet&) = delete;
    TMainSet& operator=(const TMainSet&) = delete;
    std::string text(int32_t id) const { return MainParameters->GetValue(id).AsString(); }
};

// Snapshot of each item's tick in item order, used for before and after comparisons.
QList<bool> ticks(const TGroupedListView& view) {
    QList<bool> out;
    for (int i = 0; i < view.ItemCount(); ++i)
        out << view.ItemChecked(i);
    return out;
}

// Snapshot of each group's state flags in group order.
QList<TListGroupState> states(const TGroupedListView& view) {
    QList<TListGroupState> out;
    for (int i = 0; i < view.GroupCount(); ++i)
        out << view.GroupState(i);
    return out;
}

// Snapshot of each check-list row's tick, true only for Qt::Checked.
QList<bool> checkListTicks(const QListWidget& list) {
    QList<bool> out;
    for (int row = 0; row < list.count(); ++row)
        out << (list.item(row)->checkState() == Qt::Checked);
    return out;
}

} // namespace

// Each private slot is one QtTest case. The `_data` slot supplies rows for the slot of the same
// name without the suffix.
class BindingTest : public QObject {
    Q_OBJECT
private slots:
    // In the state text, "Selected" ticks index 1 (MKV) and only the first "MP3" (index 2).
    // "Hidden" names group 0 and "Collapsed" names group 1, and both groups keep their
    // lgsCollapsible flag.
    void mainSetAppliesToTheMainWindowAndReadsBack() {
        TBindingForm form;
        TMainSet set;
        MainParameters->SetValue(TransTypeID,
                                 std::string("{\"Selected\":[\"MP3\",\"MKV \\\"10 bit\\\"\"],"
                                             "\"Collapsed\":[\"Audio\"],\"Hidden\":[\"Видео\"]}"));
        MainParameters->SetValue(ShowWindowID, true);
        MainParameters->SetValue(OutputFolderID, std::string("/home/u/Видео/out"));
        MainParameters->SetValue(UseOutputFolderID, false);
        // The box starts checked so that applying UseOutputFolder=false has to uncheck it;
        // clearing `calls` afterwards keeps only the calls made by the apply step.
        form.CheckBoxResultFolder->setChecked(true);
        form.calls.clear();

        // A result of 0 means the whole set was applied without a fault.
        QCOMPARE(ApplyToControls(*MainParameters, "Form1", &form), 0);
        QCOMPARE(ticks(*form.ListViewPresets), QList<bool>({false, true, true, false}));
        QCOMPARE(
            states(*form.ListViewPresets),
            QList<TListGroupState>({lgsCollapsible | lgsHidden, lgsCollapsible | lgsCollapsed}));
        QCOMPARE(form.Edit1->text(), QStringLiteral("/home/u/Видео/out"));
        QVERIFY(form.CheckBoxWindow->isChecked());
        QVERIFY(!form.CheckBoxResultFolder->isChecked());
        // The boxes raise their own click on the change, then the binding calls it without sender.
        QCOMPARE(form.calls,
                 QStringList({QStringLiteral("CheckBoxWindowClick(CheckBoxWindow)"),
                              QStringLiteral("CheckBoxWindowClick(null)"),
                              QStringLiteral("CheckBoxResultFolderClick(CheckBoxResultFolder)"),
                              QStringLiteral("CheckBoxResultFolderClick(null)")}));

        // After ticking item 0, "Selected" is read in item order: MP4, MKV, then MP3 once, since
        // only index 2 is ticked. The group flags set by the apply step come back unchanged, and
        // UseOutputFolder stays false because its box was not touched.
        form.ListViewPresets->SetItemChecked(0, true);
        form.Edit1->setText(QStringLiteral("/tmp/x"));
        form.CheckBoxWindow->setChecked(false);
        QCOMPARE(ReadFromControls(*MainParameters, "Form1", &form), 0);
        QCOMPARE(set.text(TransTypeID),
                 std::string("{\"Selected\":[\"MP4\",\"MKV \\\"10 bit\\\"\",\"MP3\"],"
                             "\"Collapsed\":[\"Audio\"],\"Hidden\":[\"Видео\"]}"));
        QCOMPARE(set.text(OutputFolderID), std::string("/tmp/x"));
        QCOMPARE(MainParameters->GetValue(ShowWindowID), Variant(false));
        QCOMPARE(MainParameters->GetValue(UseOutputFolderID), Variant(false));
    }

    // Setting the groups to lgsNormal also drops lgsCollapsible. With no ticks the read gives
    // three empty arrays, and applying that text back ticks and flags nothing.
    void emptyListViewReadsAsThreeEmptyArraysThatChangeNothing() {
        TBindingForm form;
        TMainSet set;
        form.ListViewPresets->SetGroupState(0, lgsNormal);
        form.ListViewPresets->SetGroupState(1, lgsNormal);
        ReadFromControls(*MainParameters, "Form1", &form);
        QCOMPARE(set.text(TransTypeID),
                 std::string("{\"Selected\":[],\"Collapsed\":[],\"Hidden\":[]}"));
        ApplyToControls(*MainParameters, "Form1", &form);
        QCOMPARE(ticks(*form.ListViewPresets), QList<bool>({false, false, false, false}));
        QCOMPARE(states(*form.ListViewPresets), QList<TListGroupState>({lgsNormal, lgsNormal}));
    }

    // Those that do not read as a state whatever the list holds say why.
    void listViewTextsThatNameNothingChangeNothing_data() {
        // `fault` is the expected StateTextFault message; an empty one means the text parses but
        // names nothing in the list.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fault");
        QTest::newRow("empty") << QString()
                               << QStringLiteral("not JSON (illegal value at offset 0)");
        // Plain comma-separated names are rejected as JSON.
        QTest::newRow("plain names")
            << QStringLiteral("MP4, MP3") << QStringLiteral("not JSON (illegal value at offset 1)");
        QTest::newRow("array") << QStringLiteral("[\"MP4\"]")
                               << QStringLiteral("not a JSON object");
        // Only the "Selected" member is named in the fault, even though "Collapsed" and "Hidden"
        // are not arrays either.
        QTest::newRow("members no arrays")
            << QStringLiteral("{\"Selected\":\"MP4\",\"Collapsed\":{\"Audio\":1},\"Hidden\":null}")
            << QStringLiteral("its \"Selected\" member is not an array");
        // Names must match exactly: "mp4" differs in case and "MP4 " has a trailing space, so
        // neither ticks MP4.
        QTest::newRow("unknown names")
            << QStringLiteral("{\"Selected\":[\"mp4\",\"MP4 \"]}") << QString();
        // The text is 18 characters long, so the reported offset is its end.
        QTest::newRow("cut short") << QStringLiteral("{\"Selected\":[\"MP4\"")
                                   << QStringLiteral("not JSON (unterminated string at offset 18)");
        // Member names are case-sensitive: "selected" is not "Selected", and unknown members like
        // "X" are ignored.
        QTest::newRow("other members")
            << QStringLiteral("{\"selected\":[\"MP4\"],\"X\":[1]}") << QString();
    }
    // Whatever the text is, SetControlValue still returns 0 and leaves every tick and group state
    // as it was.
    void listViewTextsThatNameNothingChangeNothing() {
        QFETCH(QString, text);
        QFETCH(QString, fault);
        TBindingForm form;
        TAppParameter r("TransType", "", stNone, "", varString, S(text), "", "");
        const QList<TListGroupState> before = states(*form.ListViewPresets);
        QCOMPARE(SetControlValue(&r, form.ListViewPresets), 0);
        QCOMPARE(ticks(*form.ListViewPresets), QList<bool>({false, false, false, false}));
        QCOMPARE(states(*form.ListViewPresets), before);
        QCOMPARE(StateTextFault(text), fault);
    }

    // Of the two items captioned "MP3", only the first one (index 2) is ticked.
    void sameCaptionTwiceTicksOnlyTheFirst() {
        TBindingForm form;
        TAppParameter r("TransType", "", stNone, "", varString,
                        std::string("{\"Selected\":[\"MP3\"]}"), "", "");
        QCOMPARE(SetControlValue(&r, form.ListViewPresets), 0);
        QCOMPARE(ticks(*form.ListViewPresets), QList<bool>({false, false, true, false}));
    }

    // Headers repeat as Audio, Video, Audio, Video. A name in the text marks only the first group
    // with that header, even when the name appears twice in "Hidden", so groups 2 and 3 stay
    // normal.
    void sameHeaderTwiceMarksOnlyTheFirst() {
        TGroupedListView view;
        for (const char* header : {"Audio", "Video", "Audio", "Video"})
            view.AddGroup(QString::fromUtf8(header));
        ApplyListViewState(view, QStringLiteral("{\"Collapsed\":[\"Video\"],\"Hidden\":["
                                                "\"Audio\",\"Video\",\"Audio\"]}"));
        QCOMPARE(states(view), QList<TListGroupState>(
                                   {lgsHidden, lgsCollapsed | lgsHidden, lgsNormal, lgsNormal}));
    }

    void listViewJsonEscapesOnlyWhatJsonRequires() {
        TGroupedListView view;
        const int g = view.GroupID(view.AddGroup(QStringLiteral("a\\b/c")));
        view.AddItem(QStringLiteral("Ж \"q\"\t\x01"), g, 0);
        view.SetItemChecked(0, true);
        view.SetGroupState(0, lgsCollapsed | lgsHidden);
        const QString text = ListViewStateText(view);
        QCOMPARE(text, QStringLiteral("{\"Selected\":[\"Ж \\\"q\\\"\\t\\u0001\"],"
                                      "\"Collapsed\":[\"a\\\\b/c\"],\"Hidden\":[\"a\\\\b/c\"]}"));
        TGroupedListView copy;
        // The copy has the same caption and header but no tick or flags, so only applying the text
        // can make its state text equal to the original's.
        copy.AddItem(view.ItemCaption(0), copy.GroupID(copy.AddGroup(view.GroupHeader(0))), 0);
        ApplyListViewState(copy, text);
        QCOMPARE(ListViewStateText(copy), text);
    }

    // Read gives the ticked captions in row order, each followed by the separator, so "a" and "b"
    // give "a\\r\\nb\\r\\n" with a trailing separator.
    void checkListTextFormBothWays() {
        TBindingForm form;
        form.CheckListBox1->item(0)->setCheckState(Qt::Checked);
        form.CheckListBox1->item(1)->setCheckState(Qt::Checked);
        TAppParameter r("Checks", "", stNone, "", varString, std::string(), "", "");
        QCOMPARE(GetControlValue(&r, form.CheckListBox1), 0);
        QCOMPARE(r.Value.AsString(), std::string("a\\r\\nb\\r\\n"));

        TBindingForm other;
        // "A" is ticked beforehand. Applying ticks a and b, skips the unknown "missing", and
        // leaves "A" ticked.
        other.CheckListBox1->item(3)->setCheckState(Qt::Checked);
        r.Value = std::string("a\\r\\nb\\r\\nmissing\\r\\n");
        QCOMPARE(SetControlValue(&r, other.CheckListBox1), 0);
        QCOMPARE(checkListTicks(*other.CheckListBox1), QList<bool>({true, true, false, true}));

        TBindingForm none;
        // With nothing ticked, the read gives an empty string.
        QCOMPARE(GetControlValue(&r, none.CheckListBox1), 0);
        QCOMPARE(r.Value.AsString(), std::string());
    }

    void checkListAndListBoxIndexForm() {
        TBindingForm form;
        // An integer value selects the row by index on both the check list and the list box, and
        // reading back gives the current row as int32.
        TAppParameter r("Index", "", stNone, "", varInteger, 1, "", "");
        QCOMPARE(SetControlValue(&r, form.CheckListBox1), 0);
        QCOMPARE(form.CheckListBox1->currentRow(), 1);
        QCOMPARE(SetControlValue(&r, form.ListBox1), 0);
        QCOMPARE(form.ListBox1->currentRow(), 1);
        form.ListBox1->setCurrentRow(0);
        QCOMPARE(GetControlValue(&r, form.ListBox1), 0);
        QCOMPARE(r.Value, Variant(int32_t(0)));
    }

    // A string value selects the row whose text matches. Text that matches no row, like "three",
    // clears the selection to -1, and reading with no selection gives an empty string.
    void listBoxTextForm() {
        TBindingForm form;
        TAppParameter r("Text", "", stNone, "", varString, std::string("two"), "", "");
        QCOMPARE(SetControlValue(&r, form.ListBox1), 0);
        QCOMPARE(form.ListBox1->currentRow(), 1);
        r.Value = std::string("three");
        SetControlValue(&r, form.ListBox1);
        QCOMPARE(form.ListBox1->currentRow(), -1);
        QCOMPARE(GetControlValue(&r, form.ListBox1), 0);
        QCOMPARE(r.Value.AsString(), std::string());
        form.ListBox1->setCurrentRow(0);
        GetControlValue(&r, form.ListBox1);
        QCOMPARE(r.Value.AsString(), std::string("one"));
    }

    void comboBoxSetsTextOrIndexThenCallsClickAndChange() {
        TBindingForm form;
        TAppParameter r("Combo", "", stNone, "", varString, std::string("y"), "", "");
        // Selecting by text "y" sets index 1, then calls Click and Change in that order, both with
        // a null sender.
        QCOMPARE(SetControlValue(&r, form.ComboBox1), 0);
        QCOMPARE(form.ComboBox1->currentIndex(), 1);
        QCOMPARE(form.calls, QStringList({QStringLiteral("ComboBox1Click(null)"),
                                          QStringLiteral("ComboBox1Change(null)")}));
        // An integer parameter sets the index directly; reading with the string parameter then
        // gives the current text "x".
        TAppParameter index("Combo", "", stNone, "", varInteger, 0, "", "");
        SetControlValue(&index, form.ComboBox1);
        QCOMPARE(form.ComboBox1->currentIndex(), 0);
        GetControlValue(&r, form.ComboBox1);
        QCOMPARE(r.Value.AsString(), std::string("x"));
        // A type with no form still calls both events.
        TAppParameter flag("Combo", "", stNone, "", varBoolean, true, "", "");
        form.calls.clear();
        QCOMPARE(SetControlValue(&flag, form.ComboBox1), 0);
        QCOMPARE(form.calls.size(), 2);
    }

    // An integer 42 is shown as the text "42" in both the memo and the static text. Reading the
    // edit stores a string variant "7", even though the parameter was declared as an integer.
    void editsAndStaticTextTakeTheValueAsTextForEveryType() {
        TBindingForm form;
        TAppParameter number("N", "", stNone, "", varInteger, 42, "", "");
        QCOMPARE(SetControlValue(&number, form.Memo1), 0);
        QCOMPARE(form.Memo1->toPlainText(), QStringLiteral("42"));
        QCOMPARE(SetControlValue(&number, form.StaticText1), 0);
        QCOMPARE(form.StaticText1->text(), QStringLiteral("42"));
        form.Edit1->setText(QStringLiteral("7"));
        QCOMPARE(GetControlValue(&number, form.Edit1), 0);
        QCOMPARE(number.Value, Variant(std::string("7")));
    }

    // With no radio checked the read gives -1. Index 2 checks Radios[2], and the out-of-range 5
    // leaves that radio checked. The read returns the index of the checked radio.
    void radioGroupByCountOfRadioChildren() {
        TBindingForm form;
        TAppParameter r("Choice", "", stNone, "", varInteger, -1, "", "");
        QCOMPARE(GetControlValue(&r, form.GroupBox1), 0);
        QCOMPARE(r.Value, Variant(int32_t(-1)));
        r.Value = int32_t(2);
        QCOMPARE(SetControlValue(&r, form.GroupBox1), 0);
        QVERIFY(form.Radios[2]->isChecked());
        r.Value = int32_t(5);
        SetControlValue(&r, form.GroupBox1);
        QVERIFY(form.Radios[2]->isChecked());
        form.Radios[1]->setChecked(true);
        GetControlValue(&r, form.GroupBox1);
        QCOMPARE(r.Value, Variant(int32_t(1)));
    }

    void menuItemTakesCheckedAndCallsClick() {
        TBindingForm form;
        TAppParameter r("Flag", "", stNone, "", varBoolean, true, "", "");
        // Setting a boolean checks the action and calls its click handler once with a null sender.
        QCOMPARE(SetControlValue(&r, form.MenuItemFlag), 0);
        QVERIFY(form.MenuItemFlag->isChecked());
        QCOMPARE(form.calls, QStringList({QStringLiteral("MenuItemFlagClick(null)")}));
        form.MenuItemFlag->setChecked(false);
        QCOMPARE(GetControlValue(&r, form.MenuItemFlag), 0);
        QCOMPARE(r.Value, Variant(false));
    }

    // Result 1 means a null parameter, control or root, and 2 means a control class with no
    // binding. With result 2 neither the value nor the label changes.
    void resultsForNullsUnknownClassesAndUnnamedTypes() {
        TBindingForm form;
        TAppParameter r("Text", "", stNone, "", varString, std::string("v"), "", "");
        QCOMPARE(SetControlValue(nullptr, form.Edit1), 1);
        QCOMPARE(SetControlValue(&r, nullptr), 1);
        QCOMPARE(GetControlValue(nullptr, form.Edit1), 1);
        QCOMPARE(SetControlValue(&r, form.Label1), 2);
        QCOMPARE(GetControlValue(&r, form.Label1), 2);
        QCOMPARE(r.Value, Variant(std::string("v")));
        QCOMPARE(form.Label1->text(), QString());
        TAppParameter flag("Flag", "", stNone, "", varBoolean, true, "", "");
        // A boolean on a list box returns 0 but selects nothing, and reading leaves the value
        // true.
        QCOMPARE(SetControlValue(&flag, form.ListBox1), 0);
        QCOMPARE(form.ListBox1->currentRow(), -1);
        QCOMPARE(GetControlValue(&flag, form.ListBox1), 0);
        QCOMPARE(flag.Value, Variant(true));
        QCOMPARE(ApplyToControls(*std::make_unique<TAppParameters>("", "").get(), "Form1", nullptr),
                 1);
    }

    // Paths are the prefix followed by object names. Records whose control is not found, or whose
    // path starts with another prefix like "Form9", are skipped without turning the result into a
    // fault, so only Memo1 is set.
    void walkBindsPrefixPathToTheComponentAndSkipsWhatItCannotFind() {
        TBindingForm form;
        TAppParameters set("", "");
        set.Add(record("Gone", varString, std::string("g"), "Form1.RemovedControl"));
        set.Add(record("Nested", varString, std::string("n"), "Form1.NoPanel.Edit1"));
        set.Add(record("OnPanel", varString, std::string("p"), "Form1.PanelTop.Edit1"));
        set.Add(record("Other", varString, std::string("m"), "Form9.Memo1"));
        set.Add(record("Memo", varString, std::string("memo"), "Form1.Memo1"));
        QCOMPARE(ApplyToControls(set, "Form1", &form), 0);
        QCOMPARE(form.Memo1->toPlainText(), QStringLiteral("memo"));
        // A panel owns none of the controls on it, so a path through it finds nothing.
        QCOMPARE(form.Edit1->text(), QString());

        // When the prefix is the record's whole path, the record binds to the root control itself,
        // both when applying and when reading back into record 0.
        TAppParameters self("", "");
        self.Add(record("Self", varString, std::string("itself"), "Form1.Edit1"));
        QCOMPARE(ApplyToControls(self, "Form1.Edit1", form.Edit1), 0);
        QCOMPARE(form.Edit1->text(), QStringLiteral("itself"));
        form.Edit1->setText(QStringLiteral("back"));
        QCOMPARE(ReadFromControls(self, "Form1.Edit1", form.Edit1), 0);
        QCOMPARE(self.GetValue(0), Variant(std::string("back")));
    }

    // Arbitrary text given to the list view's applier: no crash, never a tick or flag removed,
    // and only items and groups that the text names change.
    void randomTextsChangeOnlyWhatTheyName() {
        // A fixed seed makes every run use the same texts, so any failure can be reproduced.
        QRandomGenerator random(20261215);
        const QStringList pieces = {
            QStringLiteral("{"),
            QStringLiteral("}"),
            QStringLiteral("["),
            QStringLiteral("]"),
            QStringLiteral(","),
            QStringLiteral(":"),
            QStringLiteral("\"Selected\""),
            QStringLiteral("\"Collapsed\""),
            QStringLiteral("\"Hidden\""),
            QStringLiteral("\"MP4\""),
            QStringLiteral("\"MP3\""),
            QStringLiteral("\"Audio\""),
            QStringLiteral("\"Видео\""),
            QStringLiteral("\"MKV \\\"10 bit\\\"\""),
            QStringLiteral("1"),
            QStringLiteral("null"),
            QStringLiteral("true"),
            QStringLiteral("\"\\u004dP4\""),
            QStringLiteral(" "),
            QStringLiteral("\""),
            QStringLiteral("\\"),
            QStringLiteral("\x01"),
            QStringLiteral("{\"Selected\":["),
        };
        // Odd rounds tick one item first, at index round / 2 % 4; round 7, for example, ticks
        // index 3, the second "MP3".
        for (int round = 0; round < 3000; ++round) {
            TBindingForm form;
            TGroupedListView& view = *form.ListViewPresets;
            if (round % 2)
                view.SetItemChecked(round / 2 % view.ItemCount(), true);
            QString text;
            // A text is 1 to 23 pieces long; about one pick in ten is a random character with code
            // 1 to 0x4FF instead of a piece.
            const int count = random.bounded(1, 24);
            for (int i = 0; i < count; ++i)
                text += random.bounded(10) == 0 ? QChar(char16_t(random.bounded(1, 0x500)))
                                                : pieces[random.bounded(pieces.size())];
            const QList<bool> ticksBefore = ticks(view);
            const QList<TListGroupState> statesBefore = states(view);
            ApplyListViewState(view, text);
            // Any change is only allowed when Qt parses the whole text as a JSON object.
            const bool object = QJsonDocument::fromJson(text.toUtf8()).isObject();
            for (int i = 0; i < view.ItemCount(); ++i) {
                // Comparing bools with >= means a tick may be added but never removed.
                QVERIFY2(view.ItemChecked(i) >= ticksBefore[i], qPrintable(text));
                if (view.ItemChecked(i) != ticksBefore[i]) {
                    QVERIFY2(object, qPrintable(text));
                    QVERIFY2(text.contains(QStringLiteral("Selected")), qPrintable(text));
                    // The second of two equal captions is never the one ticked.
                    QVERIFY2(i != 3 || ticksBefore[2], qPrintable(text));
                }
            }
            for (int g = 0; g < view.GroupCount(); ++g) {
                // `added` holds only the flags the text set. The first check keeps every earlier
                // flag, and the second allows only collapsed and hidden to be added.
                const TListGroupState added = view.GroupState(g) & ~statesBefore[g];
                QVERIFY2((view.GroupState(g) & statesBefore[g]) == statesBefore[g],
                         qPrintable(text));
                QVERIFY2((added & ~TListGroupState(lgsCollapsed | lgsHidden)) == 0,
                         qPrintable(text));
                if (added)
                    QVERIFY2(object, qPrintable(text));
            }
        }
    }
};

// The test class is declared in this source file with Q_OBJECT, so its moc output is included
// after it.
KORVEX_QTEST_MAIN(BindingTest)
#include "BindingTest.moc"
