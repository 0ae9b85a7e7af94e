// What the program does once a batch has ended, in this process on the offscreen platform: the
// choice under the label, and a real batch (ffmpeg on a generated clip) ended with each choice.
// The system bus is a private one with a fake logind, so no test can power this machine down.
#include "BundleCopy.h"
#include "KorvexTestMain.h"
#include "MainAndLogWindows.h"
#include "StartUpState.h"
#include "TempDir.h"
#include "app/KorvexUnit1.h"
#include "app/KorvexUnit2.h"
#include "app/PowerManagement.h"
#include "app/StartUp.h"
#include "app/Termination.h"
#include "platform/Paths.h"
#include "settings/Parameters.h"
#include "ui/Component.h"
#include "ui/Dialogs.h"
#include "ui/Messages.h"
#include "ui/QtText.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

// The items of the profile list, in this order.
enum TestProfile { Remux, Broken, Slow };

// Three profiles in the list order of TestProfile. Remux copies the clip's streams, and the rows
// expect clip.mkv in the output folder. Broken names a codec ffmpeg does not have, so its job
// fails. Slow only sleeps 30 seconds, which leaves time to cancel it.
const char* TestProfiles = R"(<?xml version="1.0" encoding="UTF-8"?>
<OstrelTranscoderConfig Version="1">
  <Group>
    <Title Lang="EN">Tests</Title>
    <Profile>
      <Title Lang="EN">Remux</Title>
      <Script><![CDATA[ffmpeg -hide_banner -nostdin -y -i "{I}" -c copy "{OP}/{IN}.mkv"]]></Script>
      <ResultFileName>{OP}/{IN}.mkv</ResultFileName>
    </Profile>
    <Profile>
      <Title Lang="EN">Broken</Title>
      <Script><![CDATA[ffmpeg -hide_banner -nostdin -y -i "{I}" -c:v no-such-codec "{OP}/{IN}.mkv"]]></Script>
      <ResultFileName>{OP}/{IN}.broken</ResultFileName>
    </Profile>
    <Profile>
      <Title Lang="EN">Slow</Title>
      <Script><![CDATA[sleep 30]]></Script>
      <ResultFileName>{OP}/{IN}.slow</ResultFileName>
    </Profile>
  </Group>
</OstrelTranscoderConfig>
)";

// Removed before the rows that count saved logs, so that SavedLogs sees only that row's log.
fs::path LogFolder() {
    return fs::path(getenv("HOME")) / "Documents" / "Ostrel Software" / "Ostrel Transcoder";
}

// The error_code overload turns a missing folder into an empty list instead of an exception, so
// "no log saved" and "no folder" both count as zero.
std::vector<fs::path> SavedLogs() {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(LogFolder(), ec))
        files.push_back(entry.path());
    return files;
}

// Removed before a row so that its presence afterwards shows that the closing path saved the
// settings.
fs::path SettingsFile() {
    return fs::path(getenv("XDG_CONFIG_HOME")) / "Ostrel Software" / "Transcoder" /
           (S(QCoreApplication::applicationName()) + ".ini");
}

// The fake logind of the power tests, started with its answers and killed at scope exit.
class FakeLogind {
public:
    // Started with two "yes" arguments, plus "refuse" for a refusing one. Ready only if the helper
    // prints exactly "ready\n" as its first line within 10 seconds; a helper that fails to start
    // is never ready.
    explicit FakeLogind(bool refusing = false) {
        QStringList arguments{QStringLiteral("yes"), QStringLiteral("yes")};
        if (refusing)
            arguments << QStringLiteral("refuse");
        process_.start(QStringLiteral(FAKE_LOGIND), arguments);
        ready_ = process_.waitForReadyRead(10000) && process_.readLine() == "ready\n";
    }
    // Kills and reaps the helper, so no logind is left on the private bus for the next row.
    ~FakeLogind() {
        process_.kill();
        process_.waitForFinished();
    }
    FakeLogind(const FakeLogind&) = delete;
    FakeLogind& operator=(const FakeLogind&) = delete;

    bool Ready() const { return ready_; }

    // The power requests received so far. A question on the same connection is answered only
    // after every request sent before it, so nothing sent before this call is missed.
    QStringList Calls() {
        QueryPowerAbilities();
        // Drains the output until 50 ms pass with nothing new.
        while (process_.waitForReadyRead(50)) {
        }
        // Appended to the lines of earlier calls, so each call returns every request seen since
        // the start.
        for (const QByteArray& line : process_.readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                calls_ << QString::fromUtf8(line);
        return calls_;
    }

private:
    QProcess process_;
    bool ready_ = false;
    QStringList calls_;
};

// The documents folder inside a regular file, so the saved log's folder cannot be created.
class BlockedDocuments {
public:
    BlockedDocuments() {
        const fs::path home = getenv("HOME");
        std::ofstream(home / "blocked") << "a file";
        std::ofstream(UserDirs()) << "XDG_DOCUMENTS_DIR=\"$HOME/blocked/Documents\"\n";
    }
    // Removes both files, so the following rows get the usual documents folder back.
    ~BlockedDocuments() {
        fs::remove(UserDirs());
        fs::remove(fs::path(getenv("HOME")) / "blocked");
    }
    BlockedDocuments(const BlockedDocuments&) = delete;
    BlockedDocuments& operator=(const BlockedDocuments&) = delete;

private:
    static fs::path UserDirs() { return fs::path(getenv("XDG_CONFIG_HOME")) / "user-dirs.dirs"; }
};

using Windows = testsupport::MainAndLogWindows;

// Every test here sets these before it creates its windows, and
// theCustomItemNeedsATitleAndACommand shows the windows pick them up.
void SetCustomAction(const std::string& title, const std::string& command, bool reset) {
    DataParameters->SetValue(CustomAfterActionTitleID, title);
    DataParameters->SetValue(CustomAfterActionCommandID, command);
    DataParameters->SetValue(CustomAfterActionResetActionID, reset);
}

// Ticks the profile, puts the clip in and sets the output folder: ready to start.
void PrepareBatch(TForm1& form, int profile, const fs::path& clip, const fs::path& out) {
    // The profile index is its row in the list, as TestProfile orders them.
    form.ListViewPresets->SetItemChecked(profile, true);
    TDropFiles drop{{Q(clip.string())}};
    // The clip goes in as a dropped-files message sent to the form.
    SendMessage(&form, PackDropFiles(&drop));
    form.CheckBoxResultFolder->setChecked(true);
    form.Edit1->setText(Q(out.string()));
}

// While a batch runs, the process button shows a caption other than the saved one; it gets that
// caption back once the batch is over.
bool BatchRunning(const TForm1& form) {
    return form.ButtonProcess->text() != Q(SavedProcessCaption);
}

// One batch ended with a choice, and what must follow.
enum class TLogind { Answering, Refusing, Missing };
// Never a menu item's tag: the rows' tags run from 0 to 5.
constexpr int Ends = -1;
// Item is the component name of the menu action to trigger, which FindComponent looks up; Reset is
// stored as the custom action's reset flag; LogSaved asks for exactly one file in LogFolder, and
// otherwise none.
struct TBatchEnd {
    const char* Name;
    const char* Item;
    TestProfile Profile;
    TLogind Logind;
    // The custom command; null: one that writes the marker file.
    const char* Command;
    bool Reset;
    bool BlockDocuments;
    // The one power request logind receives; null: none.
    const char* Call;
    bool LogSaved;
    // The choice afterwards, or Ends when the program ends.
    int ChoiceAfter;
};

// The table expects close and power off to end the program, and every other choice to leave it
// running with the choice back at 0, except the custom action with its reset flag off, which stays
// at 5. A refused or missing logind still saves the log. Suspend saves none. Blocked documents
// prevent the log but not the action, and a failed job still leads to the action.
const TBatchEnd BatchEnds[] = {
    {"nothing", "MenuItemNothing", Remux, TLogind::Answering, nullptr, true, false, nullptr, false,
     0},
    {"close", "N10", Remux, TLogind::Answering, nullptr, true, false, nullptr, true, Ends},
    {"close, documents blocked", "N10", Remux, TLogind::Answering, nullptr, true, true, nullptr,
     false, Ends},
    {"power off", "N8", Remux, TLogind::Answering, nullptr, true, false, "PowerOff true", true,
     Ends},
    {"power off refused", "N8", Remux, TLogind::Refusing, nullptr, true, false, "PowerOff true",
     true, Ends},
    {"power off, no logind", "N8", Remux, TLogind::Missing, nullptr, true, false, nullptr, true,
     Ends},
    {"hibernate", "MenuItemHibernation", Remux, TLogind::Answering, nullptr, true, false,
     "Hibernate true", true, 0},
    {"hibernate refused", "MenuItemHibernation", Remux, TLogind::Refusing, nullptr, true, false,
     "Hibernate true", true, 0},
    {"hibernate, no logind", "MenuItemHibernation", Remux, TLogind::Missing, nullptr, true, false,
     nullptr, true, 0},
    {"hibernate, documents blocked", "MenuItemHibernation", Remux, TLogind::Answering, nullptr,
     true, true, "Hibernate true", false, 0},
    {"hibernate after a failed job", "MenuItemHibernation", Broken, TLogind::Answering, nullptr,
     true, false, "Hibernate true", true, 0},
    {"suspend", "MenuItemSuspend", Remux, TLogind::Answering, nullptr, true, false, "Suspend true",
     false, 0},
    {"custom", "MenuItemCustomAction", Remux, TLogind::Answering, nullptr, true, false, nullptr,
     true, 0},
    {"custom, choice kept", "MenuItemCustomAction", Remux, TLogind::Answering, nullptr, false,
     false, nullptr, true, 5},
    {"custom, no such command", "MenuItemCustomAction", Remux, TLogind::Answering,
     "no-such-command-here", true, false, nullptr, true, 0},
};

} // namespace

class AfterAllTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // A second daemon, set up as a session bus, stands in for the system bus; its first line
        // on stdout is its address.
        bus_.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address")});
        QVERIFY(bus_.waitForReadyRead(10000));
        const QByteArray address = bus_.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        // Before anything reaches the system bus: from here on it is the private one.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
        // The rows need these three profiles, in this order, in the profile list.
        fs::create_directories(ExecutableDir() + "/Profiles");
        std::ofstream(ExecutableDir() + "/Profiles/test.xml") << TestProfiles;
        // A single clip serves every row.
        clip_ = testsupport::MakeClip(clips_.path() / "clip.mp4");
        testsupport::PrepareStartUpState();
    }

    // A row that failed before the program's end was checked leaves no request to the next.
    // The program's own run at the end frees the parameter sets.
    void init() {
        ClearTerminationRequest();
        testsupport::PrepareStartUpState();
    }

    void cleanupTestCase() {
        bus_.kill();
        bus_.waitForFinished();
    }

    // Each menu item, in turn, sets both the label's text and its tag.
    void theLabelShowsTheChosenItem() {
        SetCustomAction("Mark", "true", true);
        Windows windows;
        TForm1& form = windows.form;
        for (QAction* item : form.PopupMenuAfterAll->actions()) {
            item->trigger();
            QCOMPARE(form.sLabelAfterAll->text(), item->text());
            QCOMPARE(Tag(form.sLabelAfterAll), Tag(item));
        }
        // The loop ends on the last item, the custom one: tag 5, with the title "Mark" set above.
        QCOMPARE(Tag(form.sLabelAfterAll), 5);
        QCOMPARE(form.sLabelAfterAll->text(), QStringLiteral("Mark"));
        // Neither the action itself nor a call without a sender is a choice.
        form.ActionChangeAfterAll->trigger();
        form.ActionChangeAfterAllExecute(nullptr);
        form.ActionChangeAfterAllExecute(form.ButtonProcess);
        QCOMPARE(Tag(form.sLabelAfterAll), 5);
        QCOMPARE(form.sLabelAfterAll->text(), QStringLiteral("Mark"));

        // The choice is not kept: the next window starts with nothing.
        Windows next;
        QCOMPARE(Tag(next.form.sLabelAfterAll), 0);
        QCOMPARE(next.form.sLabelAfterAll->text(), next.form.MenuItemNothing->text());
    }

    void aClickOnTheLabelOpensTheMenuAtItsCorner() {
        Windows windows;
        TForm1& form = windows.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QMenu* menu = form.PopupMenuAfterAll;
        // A click at (4, 4) inside the label puts the menu's corner at the label's corner, not at
        // the click.
        QTest::mouseClick(form.sLabelAfterAll, Qt::LeftButton, {}, QPoint(4, 4));
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->pos(), form.sLabelAfterAll->mapToGlobal(QPoint(0, 0)));
        menu->hide();
        // Delivered synchronously, the way a right-click's context menu request arrives.
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(6, 3),
                                     form.sLabelAfterAll->mapToGlobal(QPoint(6, 3)));
        QApplication::sendEvent(form.sLabelAfterAll, &rightClick);
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
    }

    void theCustomItemNeedsATitleAndACommand_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("visible");
        QTest::newRow("both") << "Mark"
                              << "true" << true;
        QTest::newRow("title alone") << "Mark"
                                     << "" << false;
        QTest::newRow("command alone") << ""
                                       << "true" << false;
    }

    // The custom item is shown only when both title and command are non-empty; its text is then
    // the title.
    void theCustomItemNeedsATitleAndACommand() {
        QFETCH(QString, title);
        QFETCH(QString, command);
        QFETCH(bool, visible);
        SetCustomAction(S(title), S(command), true);
        Windows windows;
        QCOMPARE(windows.form.MenuItemCustomAction->isVisible(), visible);
        if (visible)
            QCOMPARE(windows.form.MenuItemCustomAction->text(), title);
    }

    // Rows are named after the table entries and carry only their index.
    void aBatchEndsWithTheChosenAction_data() {
        QTest::addColumn<int>("index");
        for (size_t i = 0; i < std::size(BatchEnds); ++i)
            QTest::newRow(BatchEnds[i].Name) << int(i);
    }

    void aBatchEndsWithTheChosenAction() {
        QFETCH(int, index);
        const TBatchEnd& c = BatchEnds[index];
        testsupport::TempDir work;
        const fs::path markerFile = work.path() / "marker";
        // With no command in the row, the custom action writes "done" into a marker file in this
        // row's folder.
        SetCustomAction("Mark",
                        c.Command == nullptr ? "printf done > '" + markerFile.string() + "'"
                                             : std::string(c.Command),
                        c.Reset);
        fs::remove_all(LogFolder());
        fs::remove(SettingsFile());
        // Held in pointers so that they exist only when the row asks for them and end when it
        // ends.
        std::unique_ptr<FakeLogind> fake;
        if (c.Logind != TLogind::Missing) {
            fake = std::make_unique<FakeLogind>(c.Logind == TLogind::Refusing);
            QVERIFY(fake->Ready());
        }
        std::unique_ptr<BlockedDocuments> blocked;
        if (c.BlockDocuments)
            blocked = std::make_unique<BlockedDocuments>();

        Windows windows;
        TForm1& form = windows.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        PrepareBatch(form, c.Profile, clip_, work.path());
        // Null when no component has the row's name or the one found is not an action.
        auto* choice = qobject_cast<QAction*>(FindComponent(&form, QString::fromLatin1(c.Item)));
        QVERIFY(choice != nullptr);
        choice->trigger();
        // Any question is answered with Yes and kept: one that should not come shows here.
        TNextAnswer boxes(QMessageBox::Yes);
        form.ButtonProcess->click();
        QVERIFY(BatchRunning(form));
        // Up to 60 seconds for the ffmpeg job and the chosen action.
        QTRY_VERIFY_WITH_TIMEOUT(!BatchRunning(form), 60000);
        // Read once the batch is over; any saved log must hold exactly this text.
        const QString logText = windows.log.Memo1->toPlainText();

        QCOMPARE(boxes.Asked.size(), 0);
        QVERIFY(logText.contains(Q(clip_.string())));
        // Only Remux leaves an output; Broken fails, and Slow never runs here.
        if (c.Profile == Remux)
            QVERIFY(fs::exists(work.path() / "clip.mkv"));
        // Exactly the row's one request, or none at all.
        if (fake)
            QCOMPARE(fake->Calls(),
                     c.Call == nullptr ? QStringList() : QStringList{QString::fromLatin1(c.Call)});
        const auto logs = SavedLogs();
        QCOMPARE(logs.size(), size_t(c.LogSaved ? 1 : 0));
        if (c.LogSaved) {
            QVERIFY(logs[0].filename().string().ends_with("_KorvexDebug.txt"));
            QCOMPARE(Q(testsupport::readFile(logs[0])), logText);
        }
        // Only for the custom item with the marker command; QTRY waits, since the command may
        // still be running.
        if (c.Command == nullptr && Tag(choice) == 5)
            QTRY_COMPARE(Q(testsupport::readFile(markerFile)), QStringLiteral("done"));

        if (c.ChoiceAfter == Ends) {
            // Closed through its close handlers, which saved the settings; the program ends.
            QVERIFY(!form.isVisible());
            QVERIFY(TerminationRequested());
            QCOMPARE(testsupport::IniValue(SettingsFile(), "OutputFolder"), work.str());
            // Cleared here, and pending events are delivered, so that the next row starts with no
            // request.
            ClearTerminationRequest();
            QCoreApplication::processEvents();
        } else {
            // Still running, idle, with the choice as the action leaves it.
            QVERIFY(form.isVisible());
            QVERIFY(!TerminationRequested());
            // An enabled ListBox1 is taken as the sign that the window is idle again.
            QVERIFY(form.ListBox1->isEnabled());
            QCOMPARE(Tag(form.sLabelAfterAll), c.ChoiceAfter);
            // A choice reset to 0 shows the Nothing item's text; a kept choice shows its own
            // item's text.
            auto* shown = c.ChoiceAfter == 0 ? form.MenuItemNothing : choice;
            QCOMPARE(form.sLabelAfterAll->text(), shown->text());
            // No settings are saved while the program keeps running.
            QVERIFY(!fs::exists(SettingsFile()));
        }
    }

    void aCancelledBatchRunsNoAction() {
        testsupport::TempDir work;
        fs::remove_all(LogFolder());
        FakeLogind fake;
        QVERIFY(fake.Ready());
        Windows windows;
        TForm1& form = windows.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        PrepareBatch(form, Slow, clip_, work.path());
        // The row chooses power off and starts the 30-second Slow job.
        form.N8->trigger();
        form.ButtonProcess->click();
        // Cancelled once the job runs.
        QTRY_VERIFY(windows.log.Memo1->toPlainText().contains(Q(clip_.string())));
        form.ButtonProcess->click();
        // The 20-second limit is shorter than the job's 30-second sleep, so an idle window here
        // means the job was stopped and did not simply finish.
        QTRY_VERIFY_WITH_TIMEOUT(!BatchRunning(form), 20000);
        QCOMPARE(fake.Calls(), QStringList());
        QVERIFY(SavedLogs().empty());
        QVERIFY(form.isVisible());
        QVERIFY(!TerminationRequested());
        // Tag 2, which N8 set, is still chosen: a cancelled batch neither runs the action nor
        // resets the choice.
        QCOMPARE(Tag(form.sLabelAfterAll), 2);
    }

    void closeEndsTheProgram() {
        testsupport::TempDir work;
        fs::remove_all(LogFolder());
        fs::remove(SettingsFile());
        bool started = false;
        // RunProgram creates the form itself, so a timer polls every 20 ms until Form1 exists and
        // is visible; it then stops and deletes itself, and so acts only once. `started` and
        // `work` are captured by reference, which holds because RunProgram returns only once the
        // program has ended.
        auto* timer = new QTimer;
        connect(timer, &QTimer::timeout, timer, [&, timer] {
            if (Form1 == nullptr || !Form1->isVisible()) {
                return;
            }
            timer->stop();
            timer->deleteLater();
            PrepareBatch(*Form1, Remux, clip_, work.path());
            Form1->N10->trigger();
            Form1->ButtonProcess->click();
            started = true;
        });
        timer->start(20);
        // With the close choice, the whole program ends, and RunProgram returns 0.
        QCOMPARE(RunProgram(*qApp, {"-l", "en"}), 0);
        QVERIFY(started);
        QVERIFY(fs::exists(work.path() / "clip.mkv"));
        QCOMPARE(testsupport::IniValue(SettingsFile(), "OutputFolder"), work.str());
        QCOMPARE(SavedLogs().size(), size_t(1));
    }

private:
    // The private bus process for the whole test case; cleanupTestCase kills it.
    QProcess bus_;
    testsupport::TempDir clips_;
    fs::path clip_;
};

KORVEX_QTEST_MAIN(AfterAllTest)
#include "AfterAllTest.moc"
