/*
 * Copies settings between parameter records and a form's controls, in either direction. walk
 * matches each record's ControlPath against a dotted prefix, finds the named control, and hands
 * the record and control to SetControlValue or GetControlValue. Those take the first row of
 * ControlBindings whose VCL class the control inherits. The row's functions convert between the
 * record's value, held as text or as an integer, and the control's state.
 */
#include "app/ParameterBinding.h"

#include "app/ListViewState.h"
#include "platform/StringUtils.h"
#include "settings/TAppParameters.h"
#include "ui/Component.h"
#include "ui/Events.h"
#include "ui/GroupedListView.h"
#include "ui/QtText.h"
#include "ui/VclClass.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <functional>

namespace {

// The separator of the entries inside one settings text: four characters, not a line break.
const QString Separator = QStringLiteral("\\r\\n");

using TSingleControl = std::function<TBindingResult(TAppParameter*, QObject*)>;

// A path equal to the prefix binds the component itself, and a path one name longer binds that
// child. A longer path recurses, with its first name added to the prefix. Example: with prefix
// "Form1", the path "Form1.Panel1.Edit1" recurses into Panel1 with the prefix "Form1.Panel1",
// where Edit1 is found. A child that is not found makes the recursion return brNullArgument, so
// nothing under it is bound.
TBindingResult walk(TAppParameters& parameters, const std::string& prefix, QObject* component,
                    const TSingleControl& single) {
    if (!component)
        return brNullArgument;
    for (int32_t i = 0; i < parameters.Count(); ++i) {
        TAppParameter* record = parameters.Items(i);
        const std::string& path = record->ControlPath;
        if (path.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string rest = path.substr(prefix.size());
        if (rest.empty()) {
            single(record, component);
            continue;
        }
        rest.erase(0, 1);
        const size_t dot = rest.find('.');
        if (dot != std::string::npos) {
            const std::string first = rest.substr(0, dot);
            QObject* found = FindComponent(component, Q(first));
            walk(parameters, prefix + "." + first, found, single);
        } else if (QObject* found = FindComponent(component, Q(rest))) {
            single(record, found);
        }
    }
    return brDone;
}

QString valueText(const TAppParameter& record) {
    return Q(record.Value.AsString());
}

bool isTextForm(const TAppParameter& record) {
    return record.ValueType == varString;
}

bool isIndexForm(const TAppParameter& record) {
    return record.ValueType == varInteger;
}

// The first row whose text matches exactly, or -1 when none does.
int exactRow(const QListWidget& list, const QString& text) {
    for (int row = 0; row < list.count(); ++row)
        if (list.item(row)->text() == text)
            return row;
    return -1;
}

// The radio buttons among a container's child controls, in order.
QList<QRadioButton*> radioChildren(const QObject* container) {
    // Only direct children that are both QRadioButton and VCL TRadioButton are counted. Their
    // order gives the index that a radio group stores.
    QList<QRadioButton*> radios;
    for (QObject* child : container->children())
        if (auto* radio = qobject_cast<QRadioButton*>(child);
            radio && InheritsVcl(child, QStringLiteral("TRadioButton")))
            radios << radio;
    return radios;
}

// An integer setting selects a row. A text setting checks each row whose text equals one of its
// entries, after the separators are turned into real line breaks for SplitLines. Rows it does not
// name are left as they are, not unchecked.
void setCheckList(QListWidget& list, const TAppParameter& record) {
    if (isIndexForm(record)) {
        list.setCurrentRow(record.Value.AsInteger());
        return;
    }
    if (!isTextForm(record))
        return;
    QString text = valueText(record);
    text.replace(Separator, QStringLiteral("\r\n"));
    for (const std::string& line : SplitLines(S(text))) {
        const int row = exactRow(list, Q(line));
        if (row >= 0)
            list.item(row)->setCheckState(Qt::Checked);
    }
}

// Every checked row is followed by the separator, so the text ends with one: checked rows "A" and
// "C" give A, separator, C, separator.
void getCheckList(const QListWidget& list, TAppParameter& record) {
    if (isIndexForm(record)) {
        record.Value = Variant(static_cast<int32_t>(list.currentRow()));
        return;
    }
    if (!isTextForm(record))
        return;
    QString text;
    for (int row = 0; row < list.count(); ++row)
        if (list.item(row)->checkState() == Qt::Checked)
            text += list.item(row)->text() + Separator;
    record.Value = Variant(S(text));
}

// A text setting selects the matching item, or index -1 when there is none, and then sets the text
// itself, so an editable combo can show a value missing from its list. The click and change
// handlers run afterwards for every setting type.
void setComboBox(QComboBox& combo, const TAppParameter& record) {
    if (isTextForm(record)) {
        const QString text = valueText(record);
        combo.setCurrentIndex(combo.findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
        if (combo.isEditable())
            combo.setEditText(text);
        else
            combo.setCurrentText(text);
    } else if (isIndexForm(record)) {
        combo.setCurrentIndex(record.Value.AsInteger());
    }
    CallOnClick(&combo, nullptr);
    CallOnChange(&combo, nullptr);
}

void getComboBox(const QComboBox& combo, TAppParameter& record) {
    if (isTextForm(record))
        record.Value = Variant(S(combo.currentText()));
    else if (isIndexForm(record))
        record.Value = Variant(static_cast<int32_t>(combo.currentIndex()));
}

// Only line edits, plain-text memos and labels take text. Other controls are left alone, and
// editText gives an empty text for them, which getEdit then stores.
void setEditText(QObject* control, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(text);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        memo->setPlainText(text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
}

QString editText(const QObject* control) {
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (auto* memo = qobject_cast<const QPlainTextEdit*>(control))
        return memo->toPlainText();
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    return QString();
}

// A text that matches no row gives -1, which leaves no current row.
void setListBox(QListWidget& list, const TAppParameter& record) {
    if (isTextForm(record))
        list.setCurrentRow(exactRow(list, valueText(record)));
    else if (isIndexForm(record))
        list.setCurrentRow(record.Value.AsInteger());
}

// With no current item, an empty text is stored.
void getListBox(const QListWidget& list, TAppParameter& record) {
    if (isTextForm(record)) {
        const QListWidgetItem* current = list.currentItem();
        record.Value = Variant(current ? S(current->text()) : std::string());
    } else if (isIndexForm(record)) {
        record.Value = Variant(static_cast<int32_t>(list.currentRow()));
    }
}

void setListView(TGroupedListView& view, const TAppParameter& record) {
    if (isTextForm(record))
        ApplyListViewState(view, valueText(record));
}

void getListView(const TGroupedListView& view, TAppParameter& record) {
    if (isTextForm(record))
        record.Value = Variant(S(ListViewStateText(view)));
}

void setEdit(QObject* control, const TAppParameter& record) {
    setEditText(control, valueText(record));
}

void getEdit(const QObject* control, TAppParameter& record) {
    record.Value = Variant(S(editText(control)));
}

// Any non-zero integer checks the box. The click handler runs afterwards even when the control is
// not a button.
void setCheckBox(QObject* control, const TAppParameter& record) {
    if (auto* box = qobject_cast<QAbstractButton*>(control))
        box->setChecked(record.Value.AsInteger() != 0);
    CallOnClick(control, nullptr);
}

void getCheckBox(const QObject* control, TAppParameter& record) {
    if (auto* box = qobject_cast<const QAbstractButton*>(control))
        record.Value = Variant(box->isChecked());
}

void setMenuItem(QObject* control, const TAppParameter& record) {
    if (auto* item = qobject_cast<QAction*>(control)) {
        const bool checked = record.Value.AsInteger() != 0;
        // A menu item shows its check mark whether or not it was designed as checkable.
        if (checked)
            item->setCheckable(true);
        item->setChecked(checked);
    }
    CallOnClick(control, nullptr);
}

void getMenuItem(const QObject* control, TAppParameter& record) {
    if (auto* item = qobject_cast<const QAction*>(control))
        record.Value = Variant(item->isChecked());
}

// An index outside the radio buttons changes nothing.
void setRadioGroup(QObject* control, const TAppParameter& record) {
    const QList<QRadioButton*> radios = radioChildren(control);
    const int32_t index = record.Value.AsInteger();
    if (index >= 0 && index < radios.size())
        radios[index]->setChecked(true);
}

// The index of the first checked button, or -1 when none is checked.
void getRadioGroup(const QObject* control, TAppParameter& record) {
    const QList<QRadioButton*> radios = radioChildren(control);
    int32_t index = -1;
    for (int32_t i = 0; i < radios.size() && index == -1; ++i)
        if (radios[i]->isChecked())
            index = i;
    record.Value = Variant(index);
}

// A case written for the Qt class that stands for its VCL class; a control of another Qt class
// is left alone.
template <class Control, void (*Set)(Control&, const TAppParameter&)>
void setAs(QObject* control, const TAppParameter& record) {
    if (auto* typed = qobject_cast<Control*>(control))
        Set(*typed, record);
}

template <class Control, void (*Get)(const Control&, TAppParameter&)>
void getAs(const QObject* control, TAppParameter& record) {
    if (auto* typed = qobject_cast<const Control*>(control))
        Get(*typed, record);
}

// One row per control class, in the order in which a control is matched: the first row whose
// class the control is of, or derives from, binds it.
struct TControlBinding {
    const char* VclClass;
    void (*Set)(QObject* control, const TAppParameter& record);
    void (*Get)(const QObject* control, TAppParameter& record);
};

// Edits and static text share the text functions, and group boxes and panels share the radio-group
// functions, which work on their radio-button children.
const TControlBinding ControlBindings[] = {
    {"TCheckListBox", setAs<QListWidget, setCheckList>, getAs<QListWidget, getCheckList>},
    {"TListView", setAs<TGroupedListView, setListView>, getAs<TGroupedListView, getListView>},
    {"TComboBox", setAs<QComboBox, setComboBox>, getAs<QComboBox, getComboBox>},
    {"TCustomEdit", setEdit, getEdit},
    {"TStaticText", setEdit, getEdit},
    {"TCheckBox", setCheckBox, getCheckBox},
    {"TMenuItem", setMenuItem, getMenuItem},
    {"TCustomGroupBox", setRadioGroup, getRadioGroup},
    {"TPanel", setRadioGroup, getRadioGroup},
    {"TListBox", setAs<QListWidget, setListBox>, getAs<QListWidget, getListBox>},
};

// Rows are tried in order. The result is null when none matches, and the callers report that as
// brNoClassCase.
const TControlBinding* bindingOf(const QObject* control) {
    for (const TControlBinding& binding : ControlBindings)
        if (InheritsVcl(control, QString::fromLatin1(binding.VclClass)))
            return &binding;
    return nullptr;
}

} // namespace

// The results for single controls are not collected: the walk gives brDone unless the component is
// null.
TBindingResult ApplyToControls(TAppParameters& parameters, const std::string& prefix,
                               QObject* component) {
    return walk(parameters, prefix, component, SetControlValue);
}

TBindingResult ReadFromControls(TAppParameters& parameters, const std::string& prefix,
                                QObject* component) {
    return walk(parameters, prefix, component, GetControlValue);
}

// The result is brDone once a row is found, even when the control's Qt class does not match the
// row's and nothing changes.
TBindingResult SetControlValue(TAppParameter* record, QObject* control) {
    if (!record || !control)
        return brNullArgument;
    const TControlBinding* binding = bindingOf(control);
    if (!binding)
        return brNoClassCase;
    binding->Set(control, *record);
    return brDone;
}

TBindingResult GetControlValue(TAppParameter* record, QObject* control) {
    if (!record || !control)
        return brNullArgument;
    const TControlBinding* binding = bindingOf(control);
    if (!binding)
        return brNoClassCase;
    binding->Get(control, *record);
    return brDone;
}
