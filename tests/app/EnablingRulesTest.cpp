// The main window's enabling rules for the source and results buttons hold when the actions
// linked to those buttons get a new caption or hint, as a language file gives them.
#include "KorvexTestMain.h"
#include "StartUpState.h"
#include "TempDir.h"
#include "app/KorvexUnit1.h"
#include "settings/Parameters.h"
#include "ui/QtText.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// Pairs a main-window button with the action whose caption and hint it shows.
struct TLinkedButton {
    QPushButton* Button;
    QAction* Action;
};

// The order here must match the order of the list that expectedStates returns, since QCOMPARE
// matches the two lists entry by entry.
QList<TLinkedButton> linkedButtons(TForm1& form) {
    return {
        {form.ButtonDelete, form.ActionDeleteSource}, {form.ButtonPlay, form.ActionPlay},
        {form.ButtonInfo, form.ActionInfo},           {form.ButtonFolder, form.ActionFolder},
        {form.ButtonSend, form.ActionEmail},          {form.ButtonPlayResult, form.ActionPlayRes},
        {form.ButtonInfoResult, form.ActionInfoRes}};
}

// What the rules give: delete needs a selected source, play and info any source, the results
// buttons any result.
QList<bool> expectedStates(TForm1& form) {
    const bool sources = form.ListBox1->count() > 0;
    // Both conditions are needed: setCurrentRow(-1) leaves no current item, so selected is false
    // even when there are sources.
    const bool selected =
        form.ListBox1->currentItem() && form.ListBox1->currentItem()->isSelected();
    const bool results = form.ListBoxResults->count() > 0;
    // Seven values, one for each entry of linkedButtons, in the same order.
    return {selected, sources, sources, results, results, results, results};
}

QList<bool> shownStates(TForm1& form) {
    QList<bool> states;
    for (const TLinkedButton& linked : linkedButtons(form))
        states << linked.Button->isEnabled();
    return states;
}

} // namespace

class EnablingRulesTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all rows; the rows then use MainParameters.
    void initTestCase() { testsupport::PrepareStartUpState(); }

    // Four window states, each run once with a caption change and once with a hint change, give
    // eight rows.
    void rulesHoldAcrossCaptionAndHintChanges_data() {
        QTest::addColumn<int>("sources");
        QTest::addColumn<bool>("selectSource");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("change");
        for (const QString& change : {QStringLiteral("caption"), QStringLiteral("hint")}) {
            QTest::newRow(qPrintable(QStringLiteral("empty window, %1").arg(change)))
                << 0 << false << false << change;
            QTest::newRow(qPrintable(QStringLiteral("sources, none selected, %1").arg(change)))
                << 2 << false << false << change;
            QTest::newRow(qPrintable(QStringLiteral("a selected source, %1").arg(change)))
                << 2 << true << false << change;
            QTest::newRow(qPrintable(QStringLiteral("a result only, %1").arg(change)))
                << 0 << false << true << change;
        }
    }
    void rulesHoldAcrossCaptionAndHintChanges() {
        QFETCH(int, sources);
        QFETCH(bool, selectSource);
        QFETCH(bool, result);
        QFETCH(QString, change);
        testsupport::TempDir work;
        // A real file is written so that a row with a result has an existing path to restore.
        const QString produced = Q(work.write("clip.mkv", "x").string());
        // Set before the form is made, because the form fills its results list from this value.
        MainParameters->SetValue(ReadyFilesListID,
                                 result ? S((produced + QStringLiteral("\\r\\n"))) : "");
        TForm1 form;
        // Form1 points at the local form only for this row and is reset before the form goes out
        // of scope.
        Form1 = &form;
        for (int i = 0; i < sources; ++i)
            form.ListBox1->addItem(QStringLiteral("/clip%1.mp4").arg(i));
        form.ListBox1->setCurrentRow(selectSource ? 0 : -1);
        // Applies the rules once, so the first comparison checks the starting states.
        form.UpdateSourceButtons();
        QCOMPARE(shownStates(form), expectedStates(form));

        for (const TLinkedButton& linked : linkedButtons(form)) {
            if (change == QStringLiteral("caption"))
                linked.Action->setText(linked.Action->text() + QStringLiteral(" (new)"));
            else
                linked.Action->setToolTip(QStringLiteral("a new hint"));
        }
        // The enabled states must be the same after every linked action has been changed.
        QCOMPARE(shownStates(form), expectedStates(form));
        // Checks that the change reached each button, so the comparison above is not passing only
        // because nothing changed.
        for (const TLinkedButton& linked : linkedButtons(form)) {
            if (change == QStringLiteral("caption"))
                QVERIFY(linked.Button->text().endsWith(QStringLiteral(" (new)")));
            else
                QCOMPARE(linked.Button->toolTip(), QStringLiteral("a new hint"));
        }
        Form1 = nullptr;
        // Cleared so that the next row starts without a result.
        MainParameters->SetValue(ReadyFilesListID, "");
    }
};

KORVEX_QTEST_MAIN(EnablingRulesTest)
#include "EnablingRulesTest.moc"
