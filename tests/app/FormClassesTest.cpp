// Every component of the four windows' designs reports a VCL class that the windows' code
// relies on, so that the control binding and the language files treat it by its class.
#include "KorvexTestMain.h"
#include "StartUpState.h"
#include "app/KorvexUnit1.h"
#include "app/KorvexUnit2.h"
#include "app/KorvexUnit3.h"
#include "app/KorvexUnit4.h"
#include "ui/Component.h"
#include "ui/VclClass.h"

#include <QTest>

// Checks that the four windows and their components report the VCL class names that the windows'
// binding and language code look for.
class FormClassesTest : public QObject {
    Q_OBJECT

    static QStringList unknownClasses(const QObject* form) {
        // The classes that owned components may report. The forms' own classes are not listed
        // because only their components are checked here. The list is static, so it is built once
        // and shared by every call.
        static const QStringList known = {
            QStringLiteral("TAction"),
            QStringLiteral("TActionList"),
            QStringLiteral("TApplicationEvents"),
            QStringLiteral("TButton"),
            QStringLiteral("TCheckBox"),
            QStringLiteral("TEdit"),
            QStringLiteral("TImageCollection"),
            QStringLiteral("TLabel"),
            QStringLiteral("TListBox"),
            QStringLiteral("TListView"),
            QStringLiteral("TMemo"),
            QStringLiteral("TMenuItem"),
            QStringLiteral("TOpenDialog"),
            QStringLiteral("TPanel"),
            QStringLiteral("TPopupMenu"),
            QStringLiteral("TProgressBar"),
            QStringLiteral("TSplitter"),
            QStringLiteral("TTaskbar"),
            QStringLiteral("TTimer"),
            QStringLiteral("TVirtualImage"),
        };
        QStringList unknown;
        // Each component whose class is off the list is reported as "name=class", for example
        // "Foo=TComboBox". A failing comparison then names the component and the class it
        // reported. An empty result means every component is known.
        for (const QObject* component : OwnedComponents(form))
            if (!known.contains(VclClassName(component)))
                unknown << component->objectName() + QLatin1Char('=') + VclClassName(component);
        return unknown;
    }

private slots:
    // Qt Test calls this once before the first test slot, so every form below is built after the
    // start-up state is prepared.
    void initTestCase() { testsupport::PrepareStartUpState(); }

    void formsReportTheirOwnClass() {
        TForm1 form1;
        TForm2 form2;
        TForm3 form3;
        TForm4 form4;
        // Each form must report its own derived name, not a base class. Only the second form is
        // also checked for reaching TForm through its inheritance.
        QCOMPARE(VclClassName(&form1), QStringLiteral("TForm1"));
        QCOMPARE(VclClassName(&form2), QStringLiteral("TForm2"));
        QCOMPARE(VclClassName(&form3), QStringLiteral("TForm3"));
        QCOMPARE(VclClassName(&form4), QStringLiteral("TForm4"));
        QVERIFY(InheritsVcl(&form2, QStringLiteral("TForm")));
    }

    void everyComponentHasAClassTheWindowsUse() {
        TForm1 form1;
        TForm2 form2;
        TForm3 form3;
        TForm4 form4;
        // Comparing against an empty list makes a failure print every offending entry.
        QCOMPARE(unknownClasses(&form1), QStringList());
        QCOMPARE(unknownClasses(&form2), QStringList());
        QCOMPARE(unknownClasses(&form3), QStringList());
        QCOMPARE(unknownClasses(&form4), QStringList());
    }

    void boundControlsOfTheMainWindowHaveTheirBindingClasses() {
        TForm1 form;
        // Pairs of a control name and the class it must inherit. Edit1 only needs the base
        // TCustomEdit, so InheritsVcl is used rather than an exact name match.
        const QList<QPair<const char*, const char*>> bound = {
            {"ListViewPresets", "TListView"},
            {"CheckBoxWindow", "TCheckBox"},
            {"CheckBoxResultFolder", "TCheckBox"},
            {"Edit1", "TCustomEdit"},
        };
        for (const auto& [name, vcl] : bound) {
            QObject* control = FindComponent(&form, QString::fromLatin1(name));
            // The control's name is the failure message. A null control ends the slot here, before
            // InheritsVcl is called with it.
            QVERIFY2(control, name);
            QVERIFY2(InheritsVcl(control, QString::fromLatin1(vcl)), name);
        }
    }
};

KORVEX_QTEST_MAIN(FormClassesTest)
#include "FormClassesTest.moc"
