// The main window and the start-up in this process, on the offscreen platform: the test binary
// sits in a folder of its own laid out like the bundle, with profiles whose scripts print the
// tool's progress lines themselves.
#include "GroupedListView.h"
#include "KorvexUnit1.h"
#include "KorvexUnit2.h"
#include "MainWindowMessages.h"
#include "Parameters.h"
#include "Paths.h"
#include "StartUp.h"
#include "StartUpState.h"
#include "TempDir.h"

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

#include <filesystem>
#include <fstream>
#include <functional>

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
  </Group>
</OstrelTranscoderConfig>
)";

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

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

void Drop(QObject* window, const QStringList& files) {
    TDropFiles drop{files};
    SendMessage(window, WM_DROPFILES, reinterpret_cast<WPARAM>(&drop), 0);
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        fs::create_directories(ExecutableDir() + "/Profiles");
        std::ofstream(ExecutableDir() + "/Profiles/test.xml") << TestProfiles;
    }

    void anUnconvertibleValueShowsOneBoxAndEndsTheRun() {
        int boxes = 0;
        bool windowExisted = false;
        EveryTurn([&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++boxes;
                windowExisted = Form1 != nullptr;
                box->accept();
            }
            return false;
        });
        QCOMPARE(RunProgram(*qApp, {"-uo", "perhaps"}), 0);
        QApplication::processEvents();
        QCOMPARE(boxes, 1);
        QVERIFY(!windowExisted);
        QCOMPARE(Form1, nullptr);
    }

    void aCloseSavesTheStateAndTheNextStartRestoresIt() {
        testsupport::TempDir work;
        const std::string source = work.write("clip.mp4", "x").string();
        const fs::path settings = fs::path(getenv("XDG_CONFIG_HOME")) / "Ostrel Software" /
                                  "Transcoder" /
                                  (QCoreApplication::applicationName().toStdString() + ".ini");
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
        SendMessage(&form, WM_JOB_START, 2, (0 << 16) | 2);
        QCOMPARE(form.ProgressbarTotal->value(), 33);
        QCOMPARE(form.ListBox1->currentRow(), 2);
        SendMessage(&form, WM_JOB_PROGRESS, 0, 50);
        QCOMPARE(form.ProgressBar1->value(), 50);
        QCOMPARE(form.ProgressbarTotal->value(), 41);
        QVERIFY(form.LabelProgressbar1->text().startsWith(QStringLiteral("50% [0:00/")));
        QVERIFY(form.LabelProgressbar2->text().startsWith(QStringLiteral("41% [")));
        QVERIFY(form.LabelProgressbar2->text().endsWith(QStringLiteral("/c)")));
        // Beyond the pass count the value leaves the display alone.
        SendMessage(&form, WM_JOB_PROGRESS, 0, 150);
        QCOMPARE(form.ProgressBar1->value(), 50);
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
            QCOMPARE(groups, QStringList({QStringLiteral("Tests:8"), QStringLiteral("Zeta:8"),
                                          QStringLiteral("Alpha:10"), QStringLiteral(":9")}));
            QCOMPARE(items,
                     QStringList({QStringLiteral("Two passes:0:Tests:0"),
                                  QStringLiteral("Second:1:Tests:0"),
                                  QStringLiteral("Merged:2:Tests:0"), QStringLiteral("Z1:4:Zeta:0"),
                                  QStringLiteral("Z2:5:Zeta:1"), QStringLiteral("A1:7:Alpha:0"),
                                  QStringLiteral("Loose 1:3::0"), QStringLiteral("Loose 2:6::1")}));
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

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
