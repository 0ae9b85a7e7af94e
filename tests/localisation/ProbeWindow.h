/*
 * Builds a test window whose constructor creates every widget and action, names it and places each
 * widget in one vertical layout through add. Some objects get a "vclClass" property naming a
 * class, and the combo boxes get a number through SetTag. The button's "action" property names
 * ActionLinked before LinkActions(this) runs, and the button's own tooltip is written after that
 * call. Tests reach the widgets through the public fields or, for the tagged combo boxes, through
 * Combo.
 */
#pragma once

#include "ui/ActionLink.h"
#include "ui/Component.h"
#include "ui/FormBase.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// A window with the component classes the three windows do not have (radio groups, combo
// boxes), and the cases of the class rules the designs do not show.
class TProbeWindow : public TFormBase<QWidget> {
    Q_OBJECT
public:
    // The name becomes the window's objectName, "Probe" unless another is given.
    explicit TProbeWindow(const QString& name = QStringLiteral("Probe")) {
        setObjectName(name);
        setWindowTitle(QStringLiteral("Проба"));
        auto* layout = new QVBoxLayout(this);
        RadioGroupEmpty = add<QGroupBox>("RadioGroupEmpty", layout);
        RadioGroupEmpty->setProperty("vclClass", QStringLiteral("TRadioGroup"));
        RadioGroup1 = add<QGroupBox>("RadioGroup1", layout);
        RadioGroup1->setProperty("vclClass", QStringLiteral("TRadioGroup"));
        RadioGroup1->setTitle(QStringLiteral("Выбор"));
        RadioGroup1->setToolTip(QStringLiteral("одно из двух"));
        auto* group = new QVBoxLayout(RadioGroup1);
        // The radio buttons are children of RadioGroup1 but get no object name.
        for (const QString& item : {QStringLiteral("первый"), QStringLiteral("второй")})
            group->addWidget(new QRadioButton(item, RadioGroup1));
        // Each box is named after its tag, such as ComboBox999, ComboBox1000 and ComboBox1001, and
        // gets three items and a tooltip that ends with the tag.
        for (int tag : {999, 1000, 1001}) {
            QComboBox* combo = add<QComboBox>(QStringLiteral("ComboBox%1").arg(tag), layout);
            SetTag(combo, tag);
            combo->addItems({QStringLiteral("раз"), QStringLiteral("два"), QStringLiteral("три")});
            combo->setToolTip(QStringLiteral("список %1").arg(tag));
        }
        ComboBoxEmpty = add<QComboBox>("ComboBoxEmpty", layout);
        // This box has the same tag, 1000, as ComboBox1000, but no items and no tooltip.
        SetTag(ComboBoxEmpty, 1000);
        Edit2 = add<QLineEdit>("Edit2", layout);
        Edit2->setText(QStringLiteral("путь"));
        Edit2->setToolTip(QStringLiteral("папка"));
        Memo2 = add<QPlainTextEdit>("Memo2", layout);
        Memo2->setPlainText(QStringLiteral("строка 1\nстрока 2"));
        // Made without add, so this label has no object name.
        auto* unnamed = new QLabel(QStringLiteral("без имени"), this);
        layout->addWidget(unnamed);
        LabelEmpty = add<QLabel>("LabelEmpty", layout);
        // The tooltip is set on purpose to an empty QString.
        LabelEmpty->setToolTip(QString());
        LabelBackslash = add<QLabel>("LabelBackslash", layout);
        // The text holds a backslash followed by the letter n, not a line break.
        LabelBackslash->setText(QStringLiteral("a\\nb"));
        ActionLinked = new QAction(QStringLiteral("Действие"), this);
        ActionLinked->setObjectName(QStringLiteral("ActionLinked"));
        ActionLinked->setProperty("vclClass", QStringLiteral("TAction"));
        ActionNoCaption = new QAction(this);
        ActionNoCaption->setObjectName(QStringLiteral("ActionNoCaption"));
        ActionNoCaption->setProperty("vclClass", QStringLiteral("TAction"));
        ButtonLinked = add<QPushButton>("ButtonLinked", layout);
        // Set before LinkActions(this) so that the call can see the property.
        ButtonLinked->setProperty("action", QStringLiteral("ActionLinked"));
        LinkActions(this);
        // Written after LinkActions(this), so this is the last tooltip the button receives.
        ButtonLinked->setToolTip(QStringLiteral("своя подсказка"));
    }

    QGroupBox* RadioGroupEmpty;
    QGroupBox* RadioGroup1;
    QComboBox* ComboBoxEmpty;
    QLineEdit* Edit2;
    QPlainTextEdit* Memo2;
    QLabel* LabelEmpty;
    QLabel* LabelBackslash;
    QAction* ActionLinked;
    QAction* ActionNoCaption;
    QPushButton* ButtonLinked;

    // Finds a box only by the name pattern ComboBox<tag>, so ComboBoxEmpty is never returned, and
    // findChild gives nullptr for any tag other than 999, 1000 or 1001.
    QComboBox* Combo(int tag) const {
        return findChild<QComboBox*>(QStringLiteral("ComboBox%1").arg(tag));
    }

private:
    // Every widget is parented to the window, so Qt deletes it along with the window.
    template <class T> T* add(const QString& name, QVBoxLayout* layout) {
        auto* widget = new T(this);
        widget->setObjectName(name);
        layout->addWidget(widget);
        return widget;
    }
    template <class T> T* add(const char* name, QVBoxLayout* layout) {
        // Names given as C strings are read as Latin-1.
        return add<T>(QString::fromLatin1(name), layout);
    }
};
