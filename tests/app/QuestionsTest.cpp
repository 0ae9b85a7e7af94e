// The main window's questions and file choices, in this process on the offscreen platform, each
// answered by the test before the action that opens it. The binary's folder serves as its bundle.
#include "KorvexTestMain.h"
#include "MainAndLogWindows.h"
#include "StartUpState.h"
#include "TempDir.h"
#include "app/KorvexUnit1.h"
#include "app/KorvexUnit2.h"
#include "appstrings/Appstrings.h"
#include "platform/Paths.h"
#include "settings/Parameters.h"
#include "ui/Dialogs.h"
#include "ui/Messages.h"
#include "ui/QtText.h"

#include <QAction>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The items of the profile list, in this order.
enum TestProfile { Copy, Fails };

const char* TestProfiles = R"(<?xml version="1.0" encoding="UTF-8"?>
<OstrelTranscoderConfig Version="1">
  <Group>
    <Title Lang="EN">Tests</Title>
    <Profile>
      <Title Lang="EN">Copy</Title>
      <Script><![CDATA[cp "{I}" "{OP}/{IN}.copy"]]></Script>
      <ResultFileName>{OP}/{IN}.copy</ResultFileName>
    </Profile>
    <Profile>
      <Title Lang="EN">Fails</Title>
      <Script><![CDATA[echo "last words of the tool"; exit 4]]></Script>
      <ResultFileName>{OP}/{IN}.none</ResultFileName>
    </Profile>
  </Group>
</OstrelTranscoderConfig>
)";

using Windows = testsupport::MainAndLogWindows;

// Ticks the profile, puts the sources in and sets the output folder: ready to start.
void PrepareBatch(TForm1& form, TestProfile profile, const QStringList& sources,
                  const fs::path& out) {
    form.ListViewPresets->SetItemChecked(profile, true);
    TDropFiles drop{sources};
    SendMessage(&form, PackDropFiles(&drop));
    form.CheckBoxResultFolder->setChecked(true);
    form.Edit1->setText(Q(out.string()));
}

bool BatchRunning(const TForm1& form) {
    return form.ButtonProcess->text() != Q(SavedProcessCaption);
}

QStringList Items(const QListWidget& list) {
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        texts << list.item(row)->text();
    return texts;
}

// A message-table entry with its %s filled in order.
QString Filled(int entry, const QStringList& values) {
    QString text = Q(Appstrings.Strings(entry));
    for (const QString& value : values)
        text.replace(text.indexOf(QStringLiteral("%s")), 2, value);
    return text;
}

} // namespace

class QuestionsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        fs::create_directories(ExecutableDir() + "/Profiles");
        std::ofstream(ExecutableDir() + "/Profiles/test.xml") << TestProfiles;
        testsupport::PrepareStartUpState();
    }

    void theAddCommandListsTheChosenFiles() {
        Windows windows;
        TForm1& form = windows.form;
        {
            TNextAnswer cancelled;
            form.ActionAddSource->trigger();
            QCOMPARE(cancelled.Asked.size(), 1);
            QCOMPARE(form.ListBox1->count(), 0);
        }
        TNextAnswer chosen;
        chosen.Files = {QStringLiteral("/clips/one.mp4"), QStringLiteral("/clips/two files.mkv")};
        form.ActionAddSource->trigger();
        QCOMPARE(chosen.Asked.size(), 1);
        QCOMPARE(chosen.Asked[0].Title, Q(Appstrings.Strings(TAppText::OpenFilesTitle)));
        QCOMPARE(Items(*form.ListBox1), chosen.Files);
        QCOMPARE(form.ListBox1->currentRow(), 0);
        QVERIFY(form.ButtonDelete->isEnabled());
    }

    void theFolderButtonPutsTheChosenFolderInTheEdit() {
        Windows windows;
        TForm1& form = windows.form;
        form.CheckBoxResultFolder->setChecked(true);
        form.Edit1->setText(QStringLiteral("/start here"));
        {
            TNextAnswer cancelled;
            form.Button1->click();
            QCOMPARE(cancelled.Asked.size(), 1);
            QCOMPARE(cancelled.Asked[0].Title, Q(Appstrings.Strings(TAppText::ChooseFolderTitle)));
            // The dialog opens at the folder that the edit holds.
            QCOMPARE(cancelled.Asked[0].Text, QStringLiteral("/start here"));
            QCOMPARE(form.Edit1->text(), QStringLiteral("/start here"));
        }
        TNextAnswer chosen;
        chosen.Files = {QStringLiteral("/chosen folder")};
        form.Button1->click();
        QCOMPARE(form.Edit1->text(), QStringLiteral("/chosen folder"));
    }

    void aMissingOutputFolderIsMadeOnlyOnYes_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("made");
        QTest::newRow("yes") << int(QMessageBox::Yes) << true;
        QTest::newRow("no") << int(QMessageBox::No) << false;
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false;
    }
    void aMissingOutputFolderIsMadeOnlyOnYes() {
        QFETCH(int, button);
        QFETCH(bool, made);
        testsupport::TempDir work;
        const std::string source = work.write("clip.mp4", "x").string();
        const fs::path out = work.path() / "new" / "folder";
        Windows windows;
        TForm1& form = windows.form;
        PrepareBatch(form, Copy, {Q(source)}, out);
        TNextAnswer answer{QMessageBox::StandardButton(button)};
        form.ButtonProcess->click();
        QCOMPARE(answer.Asked.size(), 1);
        QCOMPARE(answer.Asked[0].Title, Q(Appstrings.Strings(TAppText::AttentionCaption)));
        QCOMPARE(answer.Asked[0].Text, Filled(2, {Q(out.string())}));
        QCOMPARE(answer.Asked[0].Buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(fs::is_directory(out), made);
        QCOMPARE(BatchRunning(form), made);
        QTRY_VERIFY_WITH_TIMEOUT(!BatchRunning(form), 20000);
        QCOMPARE(fs::exists(out / "clip.copy"), made);
    }

    // Hidden mode runs unattended: the folder that was named is made without a question.
    void aMissingOutputFolderIsMadeWithoutAQuestionInHiddenMode() {
        testsupport::TempDir work;
        const std::string source = work.write("clip.mp4", "x").string();
        const fs::path out = work.path() / "new" / "folder";
        Windows windows;
        TForm1& form = windows.form;
        PrepareBatch(form, Copy, {Q(source)}, out);
        MainParameters->SetValue(HiddenmodeID, int32_t{1});
        TNextAnswer answer{QMessageBox::No};
        form.ButtonProcess->click();
        MainParameters->SetValue(HiddenmodeID, int32_t{0});
        QCOMPARE(answer.Asked.size(), 0);
        QVERIFY(fs::is_directory(out));
        QTRY_VERIFY_WITH_TIMEOUT(!BatchRunning(form), 20000);
        QVERIFY(fs::exists(out / "clip.copy"));
    }

    // The worker waits for the answer, which the window asks on the GUI thread: Yes goes on with
    // the next job, No ends the batch. By then the log, shown for the failure, says why the job
    // failed, after the tool's own output.
    void aFailedJobAsksWhetherToGoOn_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("questions");
        QTest::newRow("yes") << int(QMessageBox::Yes) << 2;
        QTest::newRow("no") << int(QMessageBox::No) << 1;
    }
    void aFailedJobAsksWhetherToGoOn() {
        QFETCH(int, button);
        QFETCH(int, questions);
        testsupport::TempDir work;
        const QString first = Q(work.write("first.mp4", "x").string());
        const QString second = Q(work.write("second.mp4", "x").string());
        Windows windows;
        TForm1& form = windows.form;
        PrepareBatch(form, Fails, {first, second}, work.path());
        TNextAnswer answer{QMessageBox::StandardButton(button)};
        bool runningWhenAsked = true;
        QStringList logWhenAsked;
        answer.WhenAsked = [&] {
            runningWhenAsked = runningWhenAsked && BatchRunning(form);
            logWhenAsked << windows.log.Memo1->toPlainText();
        };
        form.ButtonProcess->click();
        QTRY_VERIFY_WITH_TIMEOUT(!BatchRunning(form), 20000);
        QCOMPARE(answer.Asked.size(), questions);
        QVERIFY(runningWhenAsked);
        QCOMPARE(answer.Asked[0].Title, Q(Appstrings.Strings(TAppText::AttentionCaption)));
        QCOMPARE(answer.Asked[0].Text, Filled(5, {first, QStringLiteral("Fails")}));
        QCOMPARE(answer.Asked[0].Buttons, QMessageBox::Yes | QMessageBox::No);
        if (questions == 2)
            QCOMPARE(answer.Asked[1].Text, Filled(5, {second, QStringLiteral("Fails")}));
        // The log is shown for the failure, and tells whether the second job ran.
        QVERIFY(form.CheckBoxWindow->isChecked());
        QCOMPARE(windows.log.Memo1->toPlainText().contains(second), questions == 2);
        // The log as the question finds it ends with the tool's output and the reason line.
        const QStringList sources{first, second};
        for (int i = 0; i < questions; ++i) {
            const QString tail = QStringLiteral("last words of the tool\n\nKorvex: %1, profile "
                                                "\"Fails\": the tool ended with exit code 4")
                                     .arg(sources[i]);
            QVERIFY2(logWhenAsked[i].endsWith(tail), qPrintable(logWhenAsked[i]));
        }
    }

    // A name with bytes that are not UTF-8 reaches the window as text, with U+FFFD for them: a
    // dropped file's URL, or the output folder's edit as the command line fills it. Its job is
    // refused before its script runs, and the log says why; the folder is not made again under
    // the edit's spelling.
    void aNameThatIsNotUtf8IsRefusedAndTheLogSaysWhy() {
        testsupport::TempDir work;
        const std::string badFolder = work.str() + "/out\xFF";
        fs::create_directories(badFolder);
        const std::string badSource = work.write("bad\xFE.mp4", "x").string();
        const std::string goodSource = work.write("good.mp4", "x").string();
        const fs::path goodOut = work.path() / "out";
        fs::create_directories(goodOut);
        struct Case {
            std::string source;
            std::string folder;
            QString reason;
        };
        const Case cases[] = {
            {badSource, goodOut.string(),
             QStringLiteral("the source path holds bytes that are not UTF-8, and such a file "
                            "cannot be converted")},
            {goodSource, badFolder,
             QStringLiteral("the output folder %1 holds bytes that are not UTF-8, and no result "
                            "can be written there")
                 .arg(Q(badFolder))},
        };
        for (const Case& c : cases) {
            Windows windows;
            TForm1& form = windows.form;
            QMimeData data;
            data.setUrls({QUrl::fromEncoded("file://" +
                                            QByteArray(c.source.c_str()).toPercentEncoding("/"))});
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                                  Qt::NoModifier);
            // A drop reaches the window only after its drag entered it.
            QApplication::sendEvent(&form, &enter);
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&form, &drop);
            QCOMPARE(Items(*form.ListBox1), QStringList{Q(c.source)});
            form.ListViewPresets->SetItemChecked(Copy, true);
            form.CheckBoxResultFolder->setChecked(true);
            form.Edit1->setText(Q(c.folder));
            TNextAnswer answer{QMessageBox::Yes};
            form.ButtonProcess->click();
            QTRY_VERIFY_WITH_TIMEOUT(!BatchRunning(form), 20000);
            // Only the question after the failed job: none about a folder to make.
            QCOMPARE(answer.Asked.size(), 1);
            QCOMPARE(answer.Asked[0].Buttons, QMessageBox::Yes | QMessageBox::No);
            const QString log = windows.log.Memo1->toPlainText();
            const QString line =
                QStringLiteral("Korvex: %1, profile \"Copy\": %2").arg(Q(c.source), c.reason);
            QVERIFY2(log.contains(line), qPrintable(log));
            // Refused before its script was written.
            QVERIFY2(!log.contains(QStringLiteral("cp ")), qPrintable(log));
            QVERIFY(form.ListBoxResults->count() == 0);
        }
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(work.path()))
            names.push_back(entry.path().lexically_relative(work.path()).string());
        std::sort(names.begin(), names.end());
        QCOMPARE(names, (std::vector<std::string>{"bad\xFE.mp4", "good.mp4", "out", "out\xFF"}));
    }
};

KORVEX_QTEST_MAIN(QuestionsTest)
#include "QuestionsTest.moc"
