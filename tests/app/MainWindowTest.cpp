// The main window and the start-up in this process, on the offscreen platform: the test binary
// sits in a folder of its own laid out like the bundle, with profiles whose scripts print the
// tool's progress lines themselves.
#include "CapturedStderr.h"
#include "KorvexTestMain.h"
#include "ProcessWatch.h"
#include "StartUpState.h"
#include "TempDir.h"
#include "app/KorvexUnit1.h"
#include "app/KorvexUnit2.h"
#include "app/ParameterBinding.h"
#include "app/StartUp.h"
#include "platform/Paths.h"
#include "settings/Parameters.h"
#include "ui/Dialogs.h"
#include "ui/GroupedListView.h"
#include "ui/Messages.h"
#include "ui/QtText.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Two passes over a ten-second input, as a two-pass encoder reports them, then one result.
const char* TestProfiles = R"(<?xml version="1.0" encoding="UTF-8"?>
<OstrelTranscoderConfig Version="1">
  <Group>
    <Title Lang="EN">Tests</Title>
    <Profile>
      <Title Lang="EN">Two passes</Title>
      <Script><![CDATA[
        sleep 0.5
        for pass in 1 2; do printf '  Duration: 00:00:10.00, start: 0\n'; for t in 00 05 10; do printf 'frame=1 time=00:00:%s.00 bitrate=1\r' $t; done; done
        printf 'done\n' > "{OP}/{IN}.out"
      ]]></Script>
      <ResultFileName>{OP}/{IN}.out</ResultFileName>
      <PassCount>2</PassCount>
    </Profile>
    <Profile>
      <Title Lang="EN">Second</Title>
      <Script><![CDATA[true]]></Script>
      <ResultFileName>{OP}/{IN}.second</ResultFileName>
    </Profile>
    <Profile>
      <Title Lang="EN">Blocks</Title>
      <Script><![CDATA[echo $$ > "{OP}/{IN}.group"; ffmpeg -hide_banner -nostdin -i "{IP}/{IN}.fifo" -f null -]]></Script>
      <ResultFileName>{OP}/{IN}.blocks</ResultFileName>
    </Profile>
    <Profile>
      <Title Lang="EN">Sleeps</Title>
      <Script><![CDATA[echo $$ > "{OP}/{IN}.group"; sleep 60]]></Script>
      <ResultFileName>{OP}/{IN}.sleeps</ResultFileName>
    </Profile>
    <Profile>
      <Title Lang="EN">By name</Title>
      <Script><![CDATA[
        case "{IN}" in
          fail*) exit 1;;
          late*) printf '  Duration: 00:00:10.00, start: 0\nframe=1 time=00:00:10.00 bitrate=1\r'; exit 1;;
          wait*) echo $$ > "{OP}/{IN}.group"; sleep 60;;
        esac
      ]]></Script>
      <ResultFileName>{OP}/{IN}.byname</ResultFileName>
    </Profile>
    <Profile>
      <Title Lang="EN">Ignores the stop</Title>
      <Script><![CDATA[trap '' INT TERM; echo $$ > "{OP}/{IN}.group"; sleep 21; echo late > "{OP}/{IN}.late"]]></Script>
      <ResultFileName>{OP}/{IN}.ignores</ResultFileName>
    </Profile>
  </Group>
</OstrelTranscoderConfig>
)";

// Calls `step` on every turn of the event loop until it returns true.
void EveryTurn(std::function<bool()> step) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
        if (step()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(20);
}

// Whether a process named `name` (any process, without a name) runs in the group.
bool RunsInGroup(pid_t group, const std::string& name = "") {
    return testsupport::LiveProcessesInGroup(group, name) > 0;
}

// The group id that the job's script wrote, once it has started `tool`; 0 before.
pid_t GroupRunning(const fs::path& groupFile, const std::string& tool) {
    pid_t group = 0;
    std::ifstream(groupFile) >> group;
    return group > 0 && RunsInGroup(group, tool) ? group : 0;
}

// How long the end of the program may take after a cancel: the grace that a stopped tool has
// to end, and a margin for a busy machine.
constexpr std::chrono::seconds EndAfterTheCancel{5 + 4};

// The inputs are enabled exactly while no batch runs.
bool Idle(const TForm1& window) {
    return window.ListBox1->isEnabled();
}

void Drop(QObject* window, const QStringList& files) {
    TDropFiles drop{files};
    SendMessage(window, PackDropFiles(&drop));
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        fs::create_directories(ExecutableDir() + "/Profiles");
        std::ofstream(ExecutableDir() + "/Profiles/test.xml") << TestProfiles;
    }

    // A run that ended on a signal during a -r -x batch asked twice for its end (the signal and
    // the batch's end), and the second request can still wait in the queue: taken here, it
    // cannot end the next function's run at its start.
    void cleanup() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // Hidden mode shows no box, also when its -s stands past the bad value, where the parsing
    // stops; an unattended run (-s or -x, taken by the parsing or standing past the error)
    // fails. A command given twice is off, as the parser reads it.
    void anUnconvertibleValueShowsOneBoxAndEndsTheRun_data() {
        QTest::addColumn<QString>("arguments"); // separated by blanks
        QTest::addColumn<int>("boxes");
        QTest::addColumn<int>("exitCode");
        const auto row = [](const char* name, const char* arguments, int boxes, int exitCode) {
            QTest::newRow(name) << QString::fromLatin1(arguments) << boxes << exitCode;
        };
        row("plain", "-uo perhaps", 1, 0);
        row("-x before", "-x -uo perhaps", 1, 1);
        row("-s before", "-s -uo perhaps", 0, 1);
        row("-s and -x after", "-r -uo perhaps -s -x", 0, 1);
        row("-s given twice", "-s -s -uo perhaps", 1, 0);
        row("-s taken, then given again", "-s -uo perhaps -s", 0, 1);
        row("-s as a value", "-o -s -uo perhaps", 1, 0);
    }

    void anUnconvertibleValueShowsOneBoxAndEndsTheRun() {
        QFETCH(QString, arguments);
        QFETCH(int, boxes);
        QFETCH(int, exitCode);
        std::vector<std::string> args;
        for (const QString& argument : arguments.split(QLatin1Char(' ')))
            args.push_back(S(argument));
        bool windowExisted = false;
        TNextAnswer answer(QMessageBox::Ok);
        answer.WhenAsked = [&] { windowExisted = Form1 != nullptr; };
        QCOMPARE(RunProgram(*qApp, args), exitCode);
        QApplication::processEvents();
        QCOMPARE(answer.Asked.size(), boxes);
        if (boxes > 0)
            QCOMPARE(
                answer.Asked.first().Text,
                QStringLiteral("Could not convert variant of type (String) into type (Boolean)"));
        QVERIFY(!windowExisted);
        QCOMPARE(Form1, nullptr);
    }

    // A settings file that cannot be read ends the start after its box; it is named on stderr
    // first, and in hidden mode that line is all, since no one would close the box.
    void aSettingsFileThatCannotBeReadEndsTheStart_data() {
        QTest::addColumn<QString>("arguments"); // separated by blanks
        QTest::addColumn<int>("boxes");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("plain") << QStringLiteral("-l en") << 1 << 0;
        QTest::newRow("-x") << QStringLiteral("-l en -x") << 1 << 1;
        QTest::newRow("-s") << QStringLiteral("-l en -s") << 0 << 1;
        // The settings are read before the command line: its -s counts wherever it stands.
        QTest::newRow("-s past a bad option") << QStringLiteral("-l en --bad -s") << 0 << 1;
    }

    void aSettingsFileThatCannotBeReadEndsTheStart() {
        QFETCH(QString, arguments);
        QFETCH(int, boxes);
        QFETCH(int, exitCode);
        std::vector<std::string> args;
        for (const QString& argument : arguments.split(QLatin1Char(' ')))
            args.push_back(S(argument));
        const fs::path settings = fs::path(getenv("XDG_CONFIG_HOME")) / "Ostrel Software" /
                                  "Transcoder" / (S(QCoreApplication::applicationName()) + ".ini");
        fs::remove_all(settings);
        fs::create_directories(settings);
        TNextAnswer answer(QMessageBox::Ok);
        int code = -1;
        std::string told;
        {
            testsupport::CapturedStderr captured;
            code = RunProgram(*qApp, args);
            told = captured.Text();
        }
        fs::remove_all(settings);
        QCOMPARE(code, exitCode);
        QCOMPARE(answer.Asked.size(), boxes);
        const std::string reason = "cannot read " + settings.string() + ": Is a directory";
        if (boxes > 0)
            QCOMPARE(answer.Asked.first().Text, Q(reason));
        QCOMPARE(told, "Korvex: " + reason + "; the program ends\n");
        QCOMPARE(Form1, nullptr);
    }

    void aCloseSavesTheStateAndTheNextStartRestoresIt() {
        testsupport::TempDir work;
        const std::string source = work.write("clip.mp4", "x").string();
        const fs::path settings = fs::path(getenv("XDG_CONFIG_HOME")) / "Ostrel Software" /
                                  "Transcoder" / (S(QCoreApplication::applicationName()) + ".ini");
        fs::remove(settings);
        QList<int> jobBar;
        bool watching = false;
        EveryTurn([&] {
            if (Form1 == nullptr || !Form1->isVisible()) {
                return false;
            }
            if (!watching) {
                watching = true;
                connect(Form1->ProgressBar1, &QProgressBar::valueChanged,
                        [&](int value) { jobBar << value; });
                Form1->resize(700, 640);
                Form1->move(30, 40);
            }
            if (Form1->ListBoxResults->count() == 1 &&
                Form1->ButtonProcess->text() == Q(SavedProcessCaption)) {
                Form1->close();
                return true;
            }
            return false;
        });
        RunProgram(*qApp, {"-l", "en", "-p", R"({"Selected":["Two passes"]})", "-o", work.str(),
                           "-r", source});
        QVERIFY(fs::exists(settings));
        QVERIFY(fs::exists(work.path() / "clip.out"));
        // Pass-aware: the first pass fills the bar to 50, the second from 50 to 100.
        QCOMPARE(jobBar, (QList<int>{25, 50, 75, 100}));

        // What the next start shows, taken once its window is up.
        struct {
            bool seen = false;
            QString caption;
            bool firstTicked = false, secondTicked = true;
            QString folder;
            QSize size;
            QStringList results;
            int sources = -1;
            bool logIsOwnWindow = false;
        } shown;
        EveryTurn([&] {
            if (Form1 == nullptr || !Form1->isVisible()) {
                return false;
            }
            shown.seen = true;
            shown.caption = Form1->ListViewPresets->ItemCaption(0);
            shown.firstTicked = Form1->ListViewPresets->ItemChecked(0);
            shown.secondTicked = Form1->ListViewPresets->ItemChecked(1);
            shown.folder = Form1->Edit1->text();
            shown.size = Form1->size();
            for (int i = 0; i < Form1->ListBoxResults->count(); ++i)
                shown.results << Form1->ListBoxResults->item(i)->text();
            shown.sources = Form1->ListBox1->count();
            // The log window stands beside the main window, not inside it.
            shown.logIsOwnWindow =
                Form2 != nullptr && Form2->isWindow() && Form2->windowHandle() != nullptr &&
                Form2->windowHandle()->transientParent() == Form1->windowHandle();
            Form1->close();
            return true;
        });
        RunProgram(*qApp, {});
        QVERIFY(shown.seen);
        QCOMPARE(shown.caption, QStringLiteral("Two passes"));
        QVERIFY(shown.firstTicked);
        QVERIFY(!shown.secondTicked);
        QCOMPARE(shown.folder, Q(work.str()));
        QCOMPARE(shown.size, QSize(700, 640));
        QCOMPARE(shown.results, QStringList{Q((work.path() / "clip.out").string())});
        QCOMPARE(shown.sources, 0);
        QVERIFY(shown.logIsOwnWindow);
    }

    // The windows end before the settings do: the batch that a signal stopped still reads them
    // while the main window waits for its worker.
    void aSignalDuringABatchEndsTheRunWithoutSaving() {
        testsupport::TempDir work;
        const std::string source = work.write("clip.mp4", "x").string();
        const fs::path settings = fs::path(getenv("XDG_CONFIG_HOME")) / "Ostrel Software" /
                                  "Transcoder" / (S(QCoreApplication::applicationName()) + ".ini");
        fs::remove(settings);
        EveryTurn([&] {
            if (GroupRunning(work.path() / "clip.group", "sleep") == 0) {
                return false;
            }
            ::raise(SIGTERM);
            return true;
        });
        const int code = RunProgram(*qApp, {"-l", "en", "-p", R"({"Selected":["Sleeps"]})", "-o",
                                            work.str(), "-r", "-x", source});
        QCOMPARE(code, 1); // the batch was cancelled
        QCOMPARE(Form1, nullptr);
        QVERIFY(!fs::exists(settings));
        pid_t group = 0;
        std::ifstream(work.path() / "clip.group") >> group;
        QVERIFY(group > 0);
        // Nothing of the job runs any more.
        QVERIFY(!RunsInGroup(group));
    }

    // An input that never answers (a FIFO nobody writes, beside the source): ffmpeg prints
    // nothing and cannot act on SIGINT while it opens it. The cancel still ends the job at once,
    // and the tool is killed after the grace.
    void aCancelStopsAToolThatNeverHearsFromItsSource() {
        testsupport::TempDir work;
        const std::string source = work.write("never answers.mp4", "x").string();
        const fs::path fifo = work.path() / "never answers.fifo";
        QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
        bool cancelled = false;
        bool idleAgain = false;
        bool gaveUp = false;
        std::chrono::steady_clock::time_point cancelledAt;
        EveryTurn([&] {
            if (Form1 == nullptr) {
                return false;
            }
            if (!cancelled) {
                pid_t group = 0;
                std::ifstream(work.path() / "never answers.group") >> group;
                if (group <= 0 || !RunsInGroup(group, "ffmpeg")) {
                    return false;
                }
                Form1->ButtonProcess->click();
                cancelled = true;
                cancelledAt = std::chrono::steady_clock::now();
                return false;
            }
            if (!Idle(*Form1) && !gaveUp &&
                std::chrono::steady_clock::now() - cancelledAt > std::chrono::seconds(20)) {
                // The cancel did not reach the tool: a writer that closes at once ends it.
                gaveUp = true;
                ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
            }
            if (!Idle(*Form1)) {
                return false;
            }
            idleAgain = !gaveUp;
            Form1->close();
            return true;
        });
        RunProgram(*qApp, {"-l", "en", "-p", R"({"Selected":["Blocks"]})", "-o", work.str(), "-r",
                           source});
        const auto ended = std::chrono::steady_clock::now();
        QVERIFY(idleAgain);
        pid_t group = 0;
        std::ifstream(work.path() / "never answers.group") >> group;
        QVERIFY(group > 0);
        // The window closed after the cancel: the program's end waited for the tool's grace and
        // killed it, so nothing of the job outlives the program.
        QVERIFY(!RunsInGroup(group));
        QVERIFY(ended - cancelledAt < EndAfterTheCancel);
        QVERIFY(!fs::exists(work.path() / "never answers.blocks"));
    }

    // A tool that ignores the stop, in a batch that the command line starts and ends: the
    // program ends once the tool's grace is over, and kills it on the way.
    void aCancelledToolThatIgnoresTheStopEndsWithTheProgram() {
        testsupport::TempDir work;
        const std::string source = work.write("clip.mp4", "x").string();
        std::chrono::steady_clock::time_point cancelledAt;
        pid_t group = 0;
        EveryTurn([&] {
            if (Form1 == nullptr ||
                (group = GroupRunning(work.path() / "clip.group", "sleep")) == 0) {
                return false;
            }
            Form1->ButtonProcess->click();
            cancelledAt = std::chrono::steady_clock::now();
            return true;
        });
        const int code =
            RunProgram(*qApp, {"-l", "en", "-p", R"({"Selected":["Ignores the stop"]})", "-o",
                               work.str(), "-r", "-x", source});
        const auto ended = std::chrono::steady_clock::now();
        QCOMPARE(code, 1); // the batch was cancelled
        QVERIFY(group > 0);
        QVERIFY(!RunsInGroup(group));
        QVERIFY(ended - cancelledAt < EndAfterTheCancel);
        QVERIFY(!fs::exists(work.path() / "clip.late"));
    }

    // The worker's first step waits for the GUI thread, so a cancel in the same turn as the
    // start comes before it: no job may run.
    void aCancelRightAfterTheStartRunsNoJob() {
        testsupport::TempDir work;
        const std::string source = work.write("clip.mp4", "x").string();
        bool clicked = false;
        bool idleAgain = false;
        EveryTurn([&] {
            if (Form1 == nullptr || !Form1->isVisible()) {
                return false;
            }
            if (!clicked) {
                Form1->ButtonProcess->click();
                Form1->ButtonProcess->click();
                clicked = true;
                return false;
            }
            if (!Idle(*Form1)) {
                return false;
            }
            idleAgain = true;
            Form1->close();
            return true;
        });
        RunProgram(*qApp,
                   {"-l", "en", "-p", R"({"Selected":["Sleeps"]})", "-o", work.str(), source});
        QVERIFY(idleAgain);
        QVERIFY(!fs::exists(work.path() / "clip.group"));
    }

    void theStartButtonNeedsSourcesAndTickedProfiles() {
        testsupport::PrepareStartUpState();
        TForm1 form;
        Form1 = &form;
        QVERIFY(!form.ButtonProcess->isEnabled());
        QVERIFY(!form.ButtonPlay->isEnabled());
        QVERIFY(!form.ListViewPresets->isEnabled());
        form.ListViewPresets->SetItemChecked(1, true);
        QVERIFY(!form.ButtonProcess->isEnabled());
        QVERIFY(form.ButtonProcess->text().endsWith(QStringLiteral("(1)")));
        Drop(&form, {QStringLiteral("/a.mp4"), QStringLiteral("/b.mp4")});
        QVERIFY(form.ButtonProcess->isEnabled());
        QVERIFY(form.ListViewPresets->isEnabled());
        QCOMPARE(form.ListBox1->currentRow(), 0);

        // During a batch a drop is taken, but the lists stay locked.
        form.SetIdleState(false);
        Drop(&form, {QStringLiteral("/c.mp4")});
        QCOMPARE(form.ListBox1->count(), 3);
        QVERIFY(!form.ListBox1->isEnabled());
        QVERIFY(!form.ListViewPresets->isEnabled());
        QVERIFY(form.ButtonProcess->isEnabled());
        form.SetIdleState(true);
        Form1 = nullptr;
    }

    // The menu decides only what it shows: Del deletes the selected row whenever the delete
    // action is enabled, also after the menu was shown without its Delete item.
    void delDeletesTheSelectedRow_data() {
        QTest::addColumn<bool>("menuShownWithoutDelete");
        QTest::addColumn<bool>("actionEnabled");
        QTest::addColumn<int>("rowsLeft");
        QTest::newRow("menu never shown") << false << true << 1;
        QTest::newRow("after the menu hid Delete") << true << true << 1;
        QTest::newRow("action disabled") << false << false << 2;
        QTest::newRow("action disabled after the menu hid Delete") << true << false << 2;
    }
    void delDeletesTheSelectedRow() {
        QFETCH(bool, menuShownWithoutDelete);
        QFETCH(bool, actionEnabled);
        QFETCH(int, rowsLeft);
        testsupport::PrepareStartUpState();
        TForm1 form;
        Form1 = &form;
        Drop(&form, {QStringLiteral("/a.mp4"), QStringLiteral("/b.mp4")});
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.ListBox1->setFocus();
        if (menuShownWithoutDelete) {
            form.ListBox1->clearSelection();
            form.PopupMenuSource->popup(form.mapToGlobal(QPoint(10, 10)));
            QVERIFY(!form.MenuItemDelete->isVisible());
            form.PopupMenuSource->close();
            QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        }
        form.ActionDeleteSource->setEnabled(actionEnabled);
        form.ListBox1->setCurrentRow(1);
        QTRY_VERIFY(form.ListBox1->hasFocus());
        QTest::keyClick(form.ListBox1, Qt::Key_Delete);
        QCOMPARE(form.ListBox1->count(), rowsLeft);
        Form1 = nullptr;
    }

    // Applying the stored tick runs the check box's handler whether or not the tick changes, so
    // the output folder's edit always follows the value.
    void theOutputFolderEditFollowsTheAppliedTick_data() {
        QTest::addColumn<bool>("tickedBefore");
        QTest::addColumn<bool>("value");
        QTest::newRow("ticked, stays ticked") << true << true;
        QTest::newRow("unticked, stays unticked") << false << false;
        QTest::newRow("ticked, becomes unticked") << true << false;
        QTest::newRow("unticked, becomes ticked") << false << true;
    }
    void theOutputFolderEditFollowsTheAppliedTick() {
        QFETCH(bool, tickedBefore);
        QFETCH(bool, value);
        testsupport::PrepareStartUpState();
        TForm1 form;
        form.CheckBoxResultFolder->setChecked(tickedBefore);
        // Out of step with the tick, so that only the handler can put it right.
        form.Edit1->setEnabled(!value);
        form.Button1->setEnabled(!value);
        MainParameters->SetValue(UseOutputFolderID, value);
        ApplyToControls(*MainParameters, "Form1", &form);
        QCOMPARE(form.CheckBoxResultFolder->isChecked(), value);
        QCOMPARE(form.Edit1->isEnabled(), value);
        QCOMPARE(form.Button1->isEnabled(), value);
    }

    // The upper and the results panel keep their heights when the window grows; the source list's
    // panel and the panel below it take the rest.
    void aGrowingWindowGivesTheSpaceToTheMiddle() {
        testsupport::PrepareStartUpState();
        TForm1 form;
        form.resize(620, 640);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const auto heights = [&] {
            return QList<int>{form.PanelTop->height(), form.PanelMiddle->height(),
                              form.PanelMain->height(), form.PanelBottom->height()};
        };
        QTest::qWait(50);
        const QList<int> before = heights();
        form.resize(620, 900);
        QTRY_COMPARE(form.height(), 900);
        QTest::qWait(50);
        const QList<int> after = heights();
        QCOMPARE(after[0], before[0]);
        QCOMPARE(after[1], before[1] + 260);
        QCOMPARE(after[2], before[2] + 260);
        QCOMPARE(after[3], before[3]);
    }

    // Inside the middle panel only the profile list grows: the output folder's row, the start
    // button and the two bars keep the heights they have at the design size and stay right
    // below the list, however tall the window becomes.
    void aGrowingWindowGivesTheHeightToTheProfileList_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("1600x1000") << QSize(1600, 1000);
    }
    void aGrowingWindowGivesTheHeightToTheProfileList() {
        QFETCH(QSize, size);
        testsupport::PrepareStartUpState();
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Each control's place measured from the list's bottom edge, and its size.
        const auto belowTheList = [&] {
            const int listBottom = form.ListViewPresets->geometry().bottom();
            QList<QRect> rects;
            for (const QWidget* control : std::initializer_list<const QWidget*>{
                     form.CheckBoxResultFolder, form.Edit1, form.ButtonProcess, form.ProgressBar1,
                     form.ProgressbarTotal}) {
                const QPoint place = control->mapTo(form.PanelMiddle, QPoint(0, 0));
                rects << QRect(QPoint(0, place.y() - listBottom), control->size());
            }
            return rects;
        };
        // Below the list to the panel's bottom edge: the band that must not grow.
        const auto band = [&] {
            return form.PanelMiddle->height() - form.ListViewPresets->geometry().bottom();
        };
        QTest::qWait(50);
        const QList<QRect> designed = belowTheList();
        const int designedBand = band();
        const int listHeight = form.ListViewPresets->height();
        form.resize(size);
        QTRY_COMPARE(form.size(), size);
        QTest::qWait(50);
        QVERIFY(form.ListViewPresets->height() > listHeight);
        QCOMPARE(band(), designedBand);
        const QList<QRect> grown = belowTheList();
        for (int i = 0; i < designed.size(); ++i) {
            QCOMPARE(grown[i].top(), designed[i].top());
            QCOMPARE(grown[i].height(), designed[i].height());
        }
    }

    void rowsAreMovedAndRemovedByDragging() {
        testsupport::PrepareStartUpState();
        TForm1 form;
        Form1 = &form;
        Drop(&form, {QStringLiteral("/0"), QStringLiteral("/1"), QStringLiteral("/2")});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QWidget* viewport = form.ListBox1->viewport();
        const auto rowCentre = [&](int row) {
            return form.ListBox1->visualItemRect(form.ListBox1->item(row)).center();
        };
        const auto rows = [&] {
            QStringList texts;
            for (int i = 0; i < form.ListBox1->count(); ++i)
                texts << form.ListBox1->item(i)->text();
            return texts;
        };
        // Dropped below the last row, the first row goes to the end and is selected.
        QTest::mousePress(viewport, Qt::LeftButton, {}, rowCentre(0));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, rowCentre(0));
        form.ListBox1DragDrop(form.ListBox1, QPoint(5, viewport->height() - 2));
        QCOMPARE(rows(),
                 (QStringList{QStringLiteral("/1"), QStringLiteral("/2"), QStringLiteral("/0")}));
        QCOMPARE(form.ListBox1->currentRow(), 2);
        // Released inside the window nothing happens; outside it the row is removed.
        QTest::mousePress(viewport, Qt::LeftButton, {}, rowCentre(1));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, rowCentre(1));
        const QRect frame = form.frameGeometry();
        form.ListBox1EndDrag(false, frame.bottomRight());
        QCOMPARE(form.ListBox1->count(), 3);
        form.ListBox1EndDrag(false, frame.bottomRight() + QPoint(2, 2));
        QCOMPARE(rows(), (QStringList{QStringLiteral("/1"), QStringLiteral("/0")}));
        Form1 = nullptr;
    }

    void theBatchBarStepsThroughTheJobs() {
        testsupport::PrepareStartUpState();
        TForm1 form;
        Form1 = &form;
        Drop(&form, {QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.ListViewPresets->SetItemChecked(0, true);
        form.ListViewPresets->SetItemChecked(1, true);
        SendMessage(&form, PackJobStart({2, 0, 2}));
        QCOMPARE(form.ProgressbarTotal->value(), 33);
        QCOMPARE(form.ListBox1->currentRow(), 2);
        SendMessage(&form, PackJobProgress(50));
        QCOMPARE(form.ProgressBar1->value(), 50);
        QCOMPARE(form.ProgressbarTotal->value(), 41);
        QVERIFY(form.LabelProgressbar1->text().startsWith(QStringLiteral("50% [0:00/")));
        QVERIFY(form.LabelProgressbar2->text().startsWith(QStringLiteral("41% [")));
        QVERIFY(form.LabelProgressbar2->text().endsWith(QStringLiteral("/c)")));
        // Beyond the pass count the value leaves the display alone.
        SendMessage(&form, PackJobProgress(150));
        QCOMPARE(form.ProgressBar1->value(), 50);
        Form1 = nullptr;
    }

    // The integer steps of the job starts leave twelve jobs at 99: a batch whose last job
    // succeeded ends at 100. One whose last job failed keeps where that job left the bar, also
    // when the tool reported 100 % before it failed, and a cancelled one goes back to 0.
    void theBatchBarEndsAtTheBatchsEnd_data() {
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<int>("ended");
        QStringList twelve;
        for (int i = 0; i < 12; ++i)
            twelve << QStringLiteral("ok%1").arg(i);
        QTest::newRow("complete") << twelve << 100;
        QTest::newRow("last job failed") << (twelve.mid(0, 11) << QStringLiteral("fail")) << 91;
        QTest::newRow("last job failed after 100 %")
            << (twelve.mid(0, 11) << QStringLiteral("late")) << 99;
        QTest::newRow("cancelled in job 7 of 7")
            << (twelve.mid(0, 6) << QStringLiteral("wait")) << 0;
    }
    void theBatchBarEndsAtTheBatchsEnd() {
        QFETCH(QStringList, sources);
        QFETCH(int, ended);
        testsupport::PrepareStartUpState();
        testsupport::TempDir work;
        TForm1 form;
        Form1 = &form;
        TForm2 log(&form);
        Form2 = &log;
        QStringList paths;
        for (const QString& name : sources)
            paths << Q(work.write(S(name), "x").string());
        Drop(&form, paths);
        form.ListViewPresets->SetItemChecked(4, true);
        form.CheckBoxResultFolder->setChecked(false);
        TNextAnswer goOn(QMessageBox::Yes);
        QList<int> batchBar;
        connect(form.ProgressbarTotal, &QProgressBar::valueChanged,
                [&](int value) { batchBar << value; });
        form.ButtonProcess->click();
        if (sources.last() == QStringLiteral("wait")) {
            QTRY_VERIFY_WITH_TIMEOUT(fs::exists(work.path() / "wait.group") &&
                                         form.ProgressbarTotal->value() == 6 * 100 / 7,
                                     30000);
            form.ButtonProcess->click();
        }
        QTRY_VERIFY_WITH_TIMEOUT(form.ButtonProcess->text() == Q(SavedProcessCaption), 60000);
        QCOMPARE(form.ProgressbarTotal->value(), ended);
        QVERIFY(!batchBar.isEmpty());
        if (ended == 100) {
            QCOMPARE(batchBar.mid(batchBar.size() - 2), (QList<int>{99, 100}));
        }
        const bool lastFails =
            sources.last() == QStringLiteral("fail") || sources.last() == QStringLiteral("late");
        QCOMPARE(goOn.Asked.size(), lastFails ? 1 : 0);
        Form2 = nullptr;
        Form1 = nullptr;
    }

    // Groups follow the sections, items the profiles within them, profiles outside any group
    // come last under an empty header, and the saved ticks and group states come back.
    void theProfileListFollowsTheSectionsAndRestoresItsState() {
        const std::string file = ExecutableDir() + "/Profiles/zz-list.xml";
        std::ofstream(file) << R"(<?xml version="1.0" encoding="UTF-8"?>
<OstrelTranscoderConfig Version="1">
  <Group><Title Lang="EN">Tests</Title>
    <Profile><Title Lang="EN">Merged</Title><ResultFileName>x</ResultFileName></Profile>
  </Group>
  <Profile><Title Lang="EN">Loose 1</Title><ResultFileName>x</ResultFileName></Profile>
  <Group><Title Lang="EN">Zeta</Title><Title Lang="RU">Зета</Title>
    <Profile><Title Lang="EN">Z1</Title><ResultFileName>x</ResultFileName></Profile>
  </Group>
  <Group><Title Lang="RU">Зета</Title><Title Lang="EN">Zeta</Title>
    <Profile><Title Lang="EN">Z2</Title><ResultFileName>x</ResultFileName></Profile>
  </Group>
  <Profile><Title Lang="EN">Loose 2</Title><ResultFileName>x</ResultFileName></Profile>
  <Group><Title Lang="EN">Alpha</Title>
    <Profile><Title Lang="EN">A1</Title><ResultFileName>x</ResultFileName></Profile>
  </Group>
</OstrelTranscoderConfig>
)";
        testsupport::PrepareStartUpState();
        const std::string language = LanguageCode;
        LanguageCode = "EN";
        MainParameters->SetValue(TransTypeID,
                                 std::string(R"({"Selected":["Z2","Loose 2"],)"
                                             R"("Collapsed":["Alpha"],"Hidden":[""]})"));
        {
            TForm1 form;
            const TGroupedListView& list = *form.ListViewPresets;
            QStringList groups;
            for (int g = 0; g < list.GroupCount(); ++g)
                groups << QStringLiteral("%1:%2").arg(list.GroupHeader(g)).arg(list.GroupState(g));
            QStringList items;
            for (int i = 0; i < list.ItemCount(); ++i)
                items << QStringLiteral("%1:%2:%3:%4")
                             .arg(list.ItemCaption(i))
                             .arg(list.ItemData(i))
                             .arg(list.GroupHeader(list.FindGroupByID(list.ItemGroupID(i))))
                             .arg(list.ItemChecked(i));
            // The profiles of test.xml come first, in the group they share with "Merged".
            int own = 0;
            while (own < items.size() && !items[own].startsWith(QStringLiteral("Merged:")))
                ++own;
            QVERIFY(own > 0);
            for (int i = 0; i < own; ++i)
                QVERIFY(items[i].endsWith(QStringLiteral(":%1:Tests:0").arg(i)));
            const auto item = [own](const char* caption, int profile, const char* group,
                                    bool ticked) {
                return QStringLiteral("%1:%2:%3:%4")
                    .arg(QString::fromUtf8(caption))
                    .arg(own + profile)
                    .arg(QString::fromUtf8(group))
                    .arg(ticked);
            };
            QCOMPARE(items.mid(own),
                     QStringList({item("Merged", 0, "Tests", false), item("Z1", 2, "Zeta", false),
                                  item("Z2", 3, "Zeta", true), item("A1", 5, "Alpha", false),
                                  item("Loose 1", 1, "", false), item("Loose 2", 4, "", true)}));
            QVERIFY(form.ButtonProcess->text().endsWith(QStringLiteral("(2)")));
        }
        MainParameters->SetValue(TransTypeID, std::string());
        LanguageCode = language;
        fs::remove(file);
    }

    void theBarTextsAreShortenedToFitTheBar() {
        testsupport::PrepareStartUpState();
        TForm1 form;
        form.resize(600, 560);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QString head = QStringLiteral("7% [0:01/0:14] (");
        const QString text =
            head + QStringLiteral("/very/long").repeated(30) + QStringLiteral("/name.mp4)");
        const QString fitted = form.FitTextToBar(form.ProgressbarTotal, text, true, head.size(), 1);
        QVERIFY(fitted.startsWith(head + QStringLiteral("...")));
        QVERIFY(fitted.endsWith(QStringLiteral("/name.mp4)")));
        QVERIFY(form.fontMetrics().horizontalAdvance(fitted) <=
                form.ProgressbarTotal->contentsRect().width() * 5 / 6);
    }
};

KORVEX_QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
