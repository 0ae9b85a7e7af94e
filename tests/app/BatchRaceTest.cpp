// A batch runs on its worker thread while the GUI thread removes and clears results; run under
// ThreadSanitizer (label "threaded"), it must report no race.
#include "KorvexTestMain.h"
#include "StartUpState.h"
#include "TempDir.h"
#include "app/KorvexUnit1.h"
#include "app/KorvexUnit2.h"
#include "platform/Paths.h"
#include "ui/Messages.h"
#include "ui/QtText.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

const char* QuickProfiles = R"(<?xml version="1.0" encoding="UTF-8"?>
<OstrelTranscoderConfig Version="1">
  <Profile>
    <Title Lang="EN">First</Title>
    <Script><![CDATA[printf '  Duration: 00:00:02.00, start: 0\nframe=1 time=00:00:01.00 x\r'; printf 1 > "{OP}/{IN}.first"]]></Script>
    <ResultFileName>{OP}/{IN}.first</ResultFileName>
  </Profile>
  <Profile>
    <Title Lang="EN">Second</Title>
    <Script><![CDATA[printf 2 > "{OP}/{IN}.second"]]></Script>
    <ResultFileName>{OP}/{IN}.second</ResultFileName>
  </Profile>
</OstrelTranscoderConfig>
)";

// The main window, which does what the user does with the results list while a job's results
// wait for their message: after the worker has recorded them, before the window has taken them.
class TMeddledForm : public TForm1 {
public:
    std::function<void()> BeforeSecondResults;
    std::function<void()> AfterSecondResults;

    void Dispatch(TMessage& message) override {
        const bool second = message.Msg == WM_RESULTS_CHANGED && ++resultMessages_ == 2;
        if (second)
            BeforeSecondResults();
        TForm1::Dispatch(message);
        if (second)
            AfterSecondResults();
    }

private:
    int resultMessages_ = 0;
};

QStringList RowTexts(const QListWidget& rows, bool selectedOnly) {
    QStringList texts;
    for (int row = 0; row < rows.count(); ++row)
        if (!selectedOnly || rows.item(row)->isSelected())
            texts << rows.item(row)->text();
    return texts;
}

} // namespace

class BatchRaceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        std::filesystem::create_directories(ExecutableDir() + "/Profiles");
        std::ofstream(ExecutableDir() + "/Profiles/quick.xml") << QuickProfiles;
        testsupport::PrepareStartUpState();
    }

    void resultsAreRemovedAndClearedWhileTheWorkerRecords() {
        testsupport::TempDir work;
        TForm1 form;
        Form1 = &form;
        TForm2 log(&form);
        Form2 = &log;
        TDropFiles drop;
        for (int i = 0; i < 20; ++i)
            drop.Files << Q(work.write("source" + std::to_string(i), "x").string());
        SendMessage(&form, PackDropFiles(&drop));
        form.ListViewPresets->SetItemChecked(0, true);
        form.ListViewPresets->SetItemChecked(1, true);
        form.Edit1->setText(Q(work.str()));

        int turn = 0;
        QTimer meddler;
        connect(&meddler, &QTimer::timeout, &form, [&] {
            if (++turn % 3 == 0) {
                form.ActionClear->trigger();
            } else {
                form.ListBoxResults->selectAll();
                form.ActionRemove->trigger();
            }
        });
        meddler.start(1);
        form.ButtonProcess->click();
        QVERIFY(form.ButtonProcess->text() != Q(SavedProcessCaption));
        QTRY_VERIFY_WITH_TIMEOUT(form.ButtonProcess->text() == Q(SavedProcessCaption), 120000);
        meddler.stop();
        QVERIFY(turn > 0);
        QVERIFY(std::filesystem::exists(work.path() / "source19.second"));
        Form2 = nullptr;
        Form1 = nullptr;
    }

    // The second job's results arrive while the user has the first job's result selected, has
    // removed it, or has cleared the list: the rows show every listed result once, and the
    // selection stays as the user left it.
    void aJobsResultsJoinTheRowsAsTheUserLeftThem_data() {
        QTest::addColumn<QString>("meddling");
        QTest::addColumn<QString>("rows"); // the sources of the rows
        QTest::addColumn<QString>("selected");
        const auto row = [](const char* meddling, const char* rows, const char* selected) {
            QTest::newRow(meddling) << QString::fromLatin1(meddling) << QString::fromLatin1(rows)
                                    << QString::fromLatin1(selected);
        };
        row("select", "ab", "a");
        row("remove", "b", "");
        row("clear", "", "");
    }

    void aJobsResultsJoinTheRowsAsTheUserLeftThem() {
        QFETCH(QString, meddling);
        QFETCH(QString, rows);
        QFETCH(QString, selected);
        testsupport::TempDir work;
        TMeddledForm form;
        Form1 = &form;
        TForm2 log(&form);
        Form2 = &log;
        const auto result = [&](QChar source) {
            return Q(work.str()) + QLatin1Char('/') + source + QStringLiteral(".second");
        };
        TDropFiles drop;
        for (const char* source : {"a", "b"})
            drop.Files << Q(work.write(source, "x").string());
        SendMessage(&form, PackDropFiles(&drop));
        form.ListViewPresets->SetItemChecked(1, true);
        form.Edit1->setText(Q(work.str()));
        QStringList before;
        form.BeforeSecondResults = [&] {
            before = RowTexts(*form.ListBoxResults, false);
            form.ListBoxResults->item(0)->setSelected(true);
            if (meddling == QLatin1String("remove"))
                form.ActionRemove->trigger();
            else if (meddling == QLatin1String("clear"))
                form.ActionClear->trigger();
        };
        // The end of the batch fills the list again, which drops the selection.
        QStringList after;
        QStringList afterSelected;
        form.AfterSecondResults = [&] {
            after = RowTexts(*form.ListBoxResults, false);
            afterSelected = RowTexts(*form.ListBoxResults, true);
        };

        form.ButtonProcess->click();
        QTRY_VERIFY_WITH_TIMEOUT(form.ButtonProcess->text() == Q(SavedProcessCaption), 120000);
        QCOMPARE(before, QStringList{result(QLatin1Char('a'))});
        QStringList expected;
        for (const QChar source : rows)
            expected << result(source);
        QCOMPARE(after, expected);
        expected.clear();
        for (const QChar source : selected)
            expected << result(source);
        QCOMPARE(afterSelected, expected);
        Form2 = nullptr;
        Form1 = nullptr;
    }
};

KORVEX_QTEST_MAIN(BatchRaceTest)
#include "BatchRaceTest.moc"
