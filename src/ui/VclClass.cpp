/*
 * Gives each QObject the name of the VCL class it stands for, and tells whether that class is, or
 * descends from, a named VCL class. VclClassName tries in turn a `vclClass` property, the object's
 * own T-prefixed meta class name, and the nearest class in its meta chain that the Qt table maps.
 * InheritsVcl starts from that name, swaps a name the parent table does not know for the one its
 * Qt classes give, then climbs the parent table until it meets the wanted class or passes
 * TComponent.
 */
#include "ui/VclClass.h"

#include "ui/MessageTarget.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QMetaObject>
#include <QObject>
#include <QVariant>

namespace {

// The VCL classes the forms use, each with its parent class.
const QHash<QString, QString>& vclParents() {
    // Built once, on the first call. TComponent is the root and has no entry of its own, so
    // looking it up gives an empty string, and that ends the climb in InheritsVcl; any name that
    // is not a key ends it the same way.
    static const QHash<QString, QString> parents = {
        {QStringLiteral("TControl"), QStringLiteral("TComponent")},
        {QStringLiteral("TWinControl"), QStringLiteral("TControl")},
        {QStringLiteral("TGraphicControl"), QStringLiteral("TControl")},
        {QStringLiteral("TCustomControl"), QStringLiteral("TWinControl")},
        {QStringLiteral("TCustomLabel"), QStringLiteral("TGraphicControl")},
        {QStringLiteral("TLabel"), QStringLiteral("TCustomLabel")},
        {QStringLiteral("TButtonControl"), QStringLiteral("TWinControl")},
        {QStringLiteral("TButton"), QStringLiteral("TButtonControl")},
        {QStringLiteral("TCustomCheckBox"), QStringLiteral("TButtonControl")},
        {QStringLiteral("TCheckBox"), QStringLiteral("TCustomCheckBox")},
        {QStringLiteral("TRadioButton"), QStringLiteral("TButtonControl")},
        {QStringLiteral("TCustomEdit"), QStringLiteral("TWinControl")},
        {QStringLiteral("TEdit"), QStringLiteral("TCustomEdit")},
        {QStringLiteral("TCustomMemo"), QStringLiteral("TCustomEdit")},
        {QStringLiteral("TMemo"), QStringLiteral("TCustomMemo")},
        {QStringLiteral("TCustomListBox"), QStringLiteral("TWinControl")},
        {QStringLiteral("TListBox"), QStringLiteral("TCustomListBox")},
        {QStringLiteral("TCheckListBox"), QStringLiteral("TCustomListBox")},
        {QStringLiteral("TCustomComboBox"), QStringLiteral("TWinControl")},
        {QStringLiteral("TComboBox"), QStringLiteral("TCustomComboBox")},
        {QStringLiteral("TCustomListView"), QStringLiteral("TWinControl")},
        {QStringLiteral("TListView"), QStringLiteral("TCustomListView")},
        {QStringLiteral("TProgressBar"), QStringLiteral("TWinControl")},
        {QStringLiteral("TCustomPanel"), QStringLiteral("TCustomControl")},
        {QStringLiteral("TPanel"), QStringLiteral("TCustomPanel")},
        {QStringLiteral("TSplitter"), QStringLiteral("TGraphicControl")},
        {QStringLiteral("TCustomGroupBox"), QStringLiteral("TCustomControl")},
        {QStringLiteral("TGroupBox"), QStringLiteral("TCustomGroupBox")},
        {QStringLiteral("TCustomRadioGroup"), QStringLiteral("TCustomGroupBox")},
        {QStringLiteral("TRadioGroup"), QStringLiteral("TCustomRadioGroup")},
        {QStringLiteral("TCustomStaticText"), QStringLiteral("TWinControl")},
        {QStringLiteral("TStaticText"), QStringLiteral("TCustomStaticText")},
        {QStringLiteral("TScrollingWinControl"), QStringLiteral("TWinControl")},
        {QStringLiteral("TCustomForm"), QStringLiteral("TScrollingWinControl")},
        {QStringLiteral("TForm"), QStringLiteral("TCustomForm")},
        {QStringLiteral("TBasicAction"), QStringLiteral("TComponent")},
        {QStringLiteral("TContainedAction"), QStringLiteral("TBasicAction")},
        {QStringLiteral("TCustomAction"), QStringLiteral("TContainedAction")},
        {QStringLiteral("TAction"), QStringLiteral("TCustomAction")},
        {QStringLiteral("TCustomActionList"), QStringLiteral("TComponent")},
        {QStringLiteral("TActionList"), QStringLiteral("TCustomActionList")},
        {QStringLiteral("TMenuItem"), QStringLiteral("TComponent")},
        {QStringLiteral("TMenu"), QStringLiteral("TComponent")},
        {QStringLiteral("TPopupMenu"), QStringLiteral("TMenu")},
        {QStringLiteral("TMainMenu"), QStringLiteral("TMenu")},
        {QStringLiteral("TTimer"), QStringLiteral("TComponent")},
        {QStringLiteral("TCommonDialog"), QStringLiteral("TComponent")},
        {QStringLiteral("TOpenDialog"), QStringLiteral("TCommonDialog")},
        {QStringLiteral("TTaskbar"), QStringLiteral("TComponent")},
        {QStringLiteral("TApplicationEvents"), QStringLiteral("TComponent")},
        {QStringLiteral("TImageCollection"), QStringLiteral("TComponent")},
        {QStringLiteral("TVirtualImage"), QStringLiteral("TGraphicControl")},
    };
    return parents;
}

// Qt classes by the VCL class they stand for; the nearest Qt ancestor in this table decides.
const QHash<QString, QString>& qtToVcl() {
    // Searched from the most derived class upwards, so QWidget and QObject act as catch-alls: a
    // widget class with no entry of its own or among its ancestors comes out as TPanel, and a
    // plain QObject as TComponent. QAction has no entry because qtClassFrom chooses between its
    // two VCL classes.
    static const QHash<QString, QString> map = {
        {QStringLiteral("QMainWindow"), QStringLiteral("TForm")},
        {QStringLiteral("QDialog"), QStringLiteral("TForm")},
        {QStringLiteral("QLabel"), QStringLiteral("TLabel")},
        {QStringLiteral("QPushButton"), QStringLiteral("TButton")},
        {QStringLiteral("QToolButton"), QStringLiteral("TButton")},
        {QStringLiteral("QCheckBox"), QStringLiteral("TCheckBox")},
        {QStringLiteral("QRadioButton"), QStringLiteral("TRadioButton")},
        {QStringLiteral("QLineEdit"), QStringLiteral("TEdit")},
        {QStringLiteral("QPlainTextEdit"), QStringLiteral("TMemo")},
        {QStringLiteral("QTextEdit"), QStringLiteral("TMemo")},
        {QStringLiteral("QListWidget"), QStringLiteral("TListBox")},
        {QStringLiteral("QComboBox"), QStringLiteral("TComboBox")},
        {QStringLiteral("QProgressBar"), QStringLiteral("TProgressBar")},
        {QStringLiteral("QSplitter"), QStringLiteral("TSplitter")},
        {QStringLiteral("QSplitterHandle"), QStringLiteral("TSplitter")},
        {QStringLiteral("QGroupBox"), QStringLiteral("TGroupBox")},
        {QStringLiteral("QMenu"), QStringLiteral("TPopupMenu")},
        {QStringLiteral("QMenuBar"), QStringLiteral("TMainMenu")},
        {QStringLiteral("QTimer"), QStringLiteral("TTimer")},
        {QStringLiteral("QFileDialog"), QStringLiteral("TOpenDialog")},
        {QStringLiteral("QActionGroup"), QStringLiteral("TActionList")},
        {QStringLiteral("QFrame"), QStringLiteral("TPanel")},
        {QStringLiteral("QWidget"), QStringLiteral("TPanel")},
        {QStringLiteral("QObject"), QStringLiteral("TComponent")},
    };
    return map;
}

// True for "TForm2" or "TWrappingLabel": a 'T' followed by an upper-case ASCII letter. "QLabel"
// and "Tx" fail; a bare "T" reads its terminating zero as the second character and fails too.
bool isOwnClassName(const char* name) {
    return name[0] == 'T' && name[1] >= 'A' && name[1] <= 'Z';
}

// A menu's item is a TMenuItem, an action of the form's action list a TAction.
QString actionClass(const QAction* action) {
    // Only a QMenu among the objects the action is added to makes it a menu item; any other user,
    // or none, leaves it a TAction.
    for (QObject* user : action->associatedObjects())
        if (qobject_cast<QMenu*>(user))
            return QStringLiteral("TMenuItem");
    return QStringLiteral("TAction");
}

// The VCL class of the Qt classes from `meta` upwards; a form is a TForm whatever its Qt base.
QString qtClassFrom(const QObject* component, const QMetaObject* meta) {
    // Checked before the meta walk: a form whose Qt base is a plain QWidget would otherwise come
    // out as TPanel.
    if (dynamic_cast<const TMessageTarget*>(component))
        return QStringLiteral("TForm");
    for (; meta; meta = meta->superClass()) {
        // QAction is caught by name before the table, or it would climb to QObject and become
        // TComponent. The static cast relies on that name being in this component's own chain.
        if (qstrcmp(meta->className(), "QAction") == 0)
            return actionClass(static_cast<const QAction*>(component));
        auto found = qtToVcl().constFind(QString::fromLatin1(meta->className()));
        if (found != qtToVcl().constEnd())
            return *found;
    }
    return QStringLiteral("TComponent");
}

// Climbs past the program's own T-classes to the Qt class under them, e.g. from TWrappingLabel to
// QLabel.
const QMetaObject* firstQtClass(const QMetaObject* meta) {
    while (meta && isOwnClassName(meta->className()))
        meta = meta->superClass();
    return meta;
}

} // namespace

// For a TWrappingLabel the property "TLabel" wins over its own name; a QLabel without the property
// also gives "TLabel", through the table.
QString VclClassName(const QObject* component) {
    if (!component)
        return {};
    const QString designed = component->property("vclClass").toString();
    if (!designed.isEmpty())
        return designed;
    const QMetaObject* meta = component->metaObject();
    if (isOwnClassName(meta->className()))
        return QString::fromLatin1(meta->className());
    return qtClassFrom(component, meta);
}

bool InheritsVcl(const QObject* component, const QString& vclClass) {
    if (!component)
        return false;
    QString name = VclClassName(component);
    // Our own classes (a form's TForm2) descend from what their Qt class stands for.
    if (!vclParents().contains(name) && name != QStringLiteral("TComponent")) {
        if (name == vclClass)
            return true;
        // For a form class that is a TMessageTarget this gives "TForm", and the climb below then
        // passes TCustomForm, TScrollingWinControl and TWinControl to TControl.
        name = qtClassFrom(component, firstQtClass(component->metaObject()));
    }
    // The guard caps the climb at 32 names; the longest chain in the table, from TRadioGroup to
    // TComponent, has seven.
    for (int guard = 0; !name.isEmpty() && guard < 32; ++guard) {
        if (name == vclClass)
            return true;
        name = vclParents().value(name);
    }
    return false;
}
