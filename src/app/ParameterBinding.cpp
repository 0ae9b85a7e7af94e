#include "ParameterBinding.h"

#include "Component.h"
#include "Events.h"
#include "GroupedListView.h"
#include "ListViewState.h"
#include "StringUtils.h"
#include "TAppParameters.h"
#include "VclClass.h"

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

using TSingleControl = std::function<int32_t(TAppParameter*, QObject*)>;

int32_t walk(TAppParameters& parameters, const std::string& prefix, QObject* component,
             const TSingleControl& single) {
    if (!component)
        return 1;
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
            QObject* found = FindComponent(component, QString::fromStdString(first));
            walk(parameters, prefix + "." + first, found, single);
        } else if (QObject* found = FindComponent(component, QString::fromStdString(rest))) {
            single(record, found);
        }
    }
    return 0;
}

QString valueText(const TAppParameter& record) {
    return QString::fromStdString(record.Value.AsString());
}

bool isTextForm(const TAppParameter& record) {
    return record.ValueType == varString;
}

bool isIndexForm(const TAppParameter& record) {
    return record.ValueType == varInteger;
}

int exactRow(const QListWidget& list, const QString& text) {
    for (int row = 0; row < list.count(); ++row)
        if (list.item(row)->text() == text)
            return row;
    return -1;
}

// The radio buttons among a container's child controls, in order.
QList<QRadioButton*> radioChildren(QObject* container) {
    QList<QRadioButton*> radios;
    for (QObject* child : container->children())
        if (auto* radio = qobject_cast<QRadioButton*>(child);
            radio && InheritsVcl(child, QStringLiteral("TRadioButton")))
            radios << radio;
    return radios;
}

void setCheckList(QListWidget& list, const TAppParameter& record) {
    if (isIndexForm(record)) {
        list.setCurrentRow(record.Value.AsInteger());
        return;
    }
    if (!isTextForm(record))
        return;
    QString text = valueText(record);
    text.replace(Separator, QStringLiteral("\r\n"));
    for (const std::string& line : SplitLines(text.toStdString())) {
        const int row = exactRow(list, QString::fromStdString(line));
        if (row >= 0)
            list.item(row)->setCheckState(Qt::Checked);
    }
}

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
    record.Value = Variant(text.toStdString());
}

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
        record.Value = Variant(combo.currentText().toStdString());
    else if (isIndexForm(record))
        record.Value = Variant(static_cast<int32_t>(combo.currentIndex()));
}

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

void setListBox(QListWidget& list, const TAppParameter& record) {
    if (isTextForm(record))
        list.setCurrentRow(exactRow(list, valueText(record)));
    else if (isIndexForm(record))
        list.setCurrentRow(record.Value.AsInteger());
}

void getListBox(const QListWidget& list, TAppParameter& record) {
    if (isTextForm(record)) {
        const QListWidgetItem* current = list.currentItem();
        record.Value = Variant(current ? current->text().toStdString() : std::string());
    } else if (isIndexForm(record)) {
        record.Value = Variant(static_cast<int32_t>(list.currentRow()));
    }
}

bool is(const QObject* control, const char* vclClass) {
    return InheritsVcl(control, QString::fromLatin1(vclClass));
}

} // namespace

int32_t ApplyToControls(TAppParameters& parameters, const std::string& prefix, QObject* component) {
    return walk(parameters, prefix, component, SetControlValue);
}

int32_t ReadFromControls(TAppParameters& parameters, const std::string& prefix,
                         QObject* component) {
    return walk(parameters, prefix, component, GetControlValue);
}

int32_t SetControlValue(TAppParameter* record, QObject* control) {
    if (!record || !control)
        return 1;
    if (is(control, "TCheckListBox")) {
        if (auto* list = qobject_cast<QListWidget*>(control))
            setCheckList(*list, *record);
    } else if (is(control, "TListView")) {
        if (auto* view = qobject_cast<TGroupedListView*>(control); view && isTextForm(*record))
            ApplyListViewState(*view, valueText(*record));
    } else if (is(control, "TComboBox")) {
        if (auto* combo = qobject_cast<QComboBox*>(control))
            setComboBox(*combo, *record);
    } else if (is(control, "TCustomEdit") || is(control, "TStaticText")) {
        setEditText(control, valueText(*record));
    } else if (is(control, "TCheckBox")) {
        if (auto* box = qobject_cast<QAbstractButton*>(control))
            box->setChecked(record->Value.AsInteger() != 0);
        CallOnClick(control, nullptr);
    } else if (is(control, "TMenuItem")) {
        if (auto* item = qobject_cast<QAction*>(control)) {
            const bool checked = record->Value.AsInteger() != 0;
            // A menu item shows its check mark whether or not it was designed as checkable.
            if (checked)
                item->setCheckable(true);
            item->setChecked(checked);
        }
        CallOnClick(control, nullptr);
    } else if (is(control, "TCustomGroupBox") || is(control, "TPanel")) {
        const QList<QRadioButton*> radios = radioChildren(control);
        const int32_t index = record->Value.AsInteger();
        if (index >= 0 && index < radios.size())
            radios[index]->setChecked(true);
    } else if (is(control, "TListBox")) {
        if (auto* list = qobject_cast<QListWidget*>(control))
            setListBox(*list, *record);
    } else {
        return 2;
    }
    return 0;
}

int32_t GetControlValue(TAppParameter* record, QObject* control) {
    if (!record || !control)
        return 1;
    if (is(control, "TCheckListBox")) {
        if (auto* list = qobject_cast<QListWidget*>(control))
            getCheckList(*list, *record);
    } else if (is(control, "TListView")) {
        if (auto* view = qobject_cast<TGroupedListView*>(control); view && isTextForm(*record))
            record->Value = Variant(ListViewStateText(*view).toStdString());
    } else if (is(control, "TComboBox")) {
        if (auto* combo = qobject_cast<QComboBox*>(control))
            getComboBox(*combo, *record);
    } else if (is(control, "TCustomEdit") || is(control, "TStaticText")) {
        record->Value = Variant(editText(control).toStdString());
    } else if (is(control, "TCheckBox")) {
        if (auto* box = qobject_cast<QAbstractButton*>(control))
            record->Value = Variant(box->isChecked());
    } else if (is(control, "TMenuItem")) {
        if (auto* item = qobject_cast<QAction*>(control))
            record->Value = Variant(item->isChecked());
    } else if (is(control, "TCustomGroupBox") || is(control, "TPanel")) {
        const QList<QRadioButton*> radios = radioChildren(control);
        int32_t index = -1;
        for (int32_t i = 0; i < radios.size() && index == -1; ++i)
            if (radios[i]->isChecked())
                index = i;
        record->Value = Variant(index);
    } else if (is(control, "TListBox")) {
        if (auto* list = qobject_cast<QListWidget*>(control))
            getListBox(*list, *record);
    } else {
        return 2;
    }
    return 0;
}
