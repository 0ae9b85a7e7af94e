// The main window's geometry from one start to the next, the log window beside it and the
// questions over it, through the real start-up in this process. The same test runs on the
// offscreen platform and on an X server with a window manager, whose frame and title bar are
// where a position that is restored wrongly shows; both screens are 1600x1000.
#include "KorvexTestMain.h"
#include "app/KorvexUnit1.h"
#include "app/KorvexUnit2.h"
#include "app/StartUp.h"
#include "localisation/Saveloadstrings.h"
#include "ui/Dialogs.h"
#include "ui/Messages.h"
#include "ui/QtText.h"
#include "ui/WindowPlacement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

fs::path SettingsFile() {
    return fs::path(S(qEnvironmentVariable("XDG_CONFIG_HOME"))) / "Ostrel Software" / "Transcoder" /
           (S(QCoreApplication::applicationName()) + ".ini");
}

void WriteSettings(const std::string& lines) {
    fs::create_directories(SettingsFile().parent_path());
    std::ofstream(SettingsFile(), std::ios::binary) << "\xEF\xBB\xBF[General]\n" << lines;
}

int StoredValue(const std::string& key) {
    std::ifstream in(SettingsFile(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + "=", 0) == 0) {
            return std::stoi(line.substr(key.size() + 1));
        }
    }
    return -100000;
}

QRect StoredGeometry() {
    return {StoredValue("WindowLeft"), StoredValue("WindowTop"), StoredValue("WindowWidth"),
            StoredValue("WindowHeight")};
}

// Whether a window is on the screen and the window manager has not moved it for ten turns of
// a 20 ms timer; `last` and `steadyTurns` carry the count from one call to the next.
bool Settled(const QWidget* window, QRect& last, int& steadyTurns) {
    if (window == nullptr || !window->isVisible() || window->windowHandle() == nullptr ||
        !window->windowHandle()->isExposed()) {
        return false;
    }
    const QRect now = window->frameGeometry();
    steadyTurns = now == last ? steadyTurns + 1 : 0;
    last = now;
    return steadyTurns >= 10;
}

// Calls `whenSettled` once `window()` gives a window that has settled on the screen.
void WhenSettled(const std::function<QWidget*()>& window,
                 const std::function<void()>& whenSettled) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer,
                     [window, whenSettled, timer, last = QRect(), steadyTurns = 0]() mutable {
                         if (!Settled(window(), last, steadyTurns)) {
                             return;
                         }
                         timer->stop();
                         timer->deleteLater();
                         whenSettled();
                     });
    timer->start(20);
}

// One start of the program: `whenSettled` runs once the main window is shown and the window
// manager has stopped moving it, then the window is closed as the user closes it.
void StartAndClose(const std::function<void()>& whenSettled = {},
                   const std::vector<std::string>& arguments = {}) {
    WhenSettled([] { return Form1; },
                [whenSettled] {
                    if (whenSettled) {
                        whenSettled();
                    }
                    Form1->close();
                });
    RunProgram(*qApp, arguments);
}

QString Text(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The stored frame of the main window, relative to the screen's free area, so that the same
// place stands on a screen whose left edge is not at 0; no size: the design size.
std::string Place(int left, int top, int width, int height) {
    const QPoint origin = QGuiApplication::primaryScreen()->availableGeometry().topLeft();
    std::string place = "WindowLeft=" + std::to_string(origin.x() + left) +
                        "\nWindowTop=" + std::to_string(origin.y() + top) + "\n";
    if (width > 0 && height > 0) {
        place += "WindowWidth=" + std::to_string(width) +
                 "\nWindowHeight=" + std::to_string(height) + "\n";
    }
    return place;
}

// Waits until the log window is on the screen and the window manager has stopped moving it.
void AwaitSettledLogWindow() {
    bool logSettled = false;
    WhenSettled([] { return Form2; }, [&] { logSettled = true; });
    QTRY_VERIFY_WITH_TIMEOUT(logSettled, 20000);
}

// Lets every call that was queued before it run: a call queued behind a second queued call runs
// after everything queued while the first one was.
void AwaitQueuedCalls() {
    bool done = false;
    QMetaObject::invokeMethod(
        qApp,
        [&done] {
            QMetaObject::invokeMethod(
                qApp, [&done] { done = true; }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    QTRY_VERIFY(done);
}

// The captions of the main window's buttons (push buttons, tool buttons and check boxes) that
// lie under the frame.
QStringList ButtonsUnder(const QRect& frame) {
    QStringList under;
    for (const QAbstractButton* button : Form1->findChildren<QAbstractButton*>()) {
        const QRect place(button->mapToGlobal(QPoint()), button->size());
        if (button->isVisible() && place.intersects(frame)) {
            under << button->objectName() + QStringLiteral(" \"") + button->text() +
                         QStringLiteral("\" at ") + Text(place);
        }
    }
    return under;
}

// Counts the times a window has been exposed.
class TExposeCount : public QObject {
public:
    explicit TExposeCount(QWindow* window) : window_(window) { window->installEventFilter(this); }
    ~TExposeCount() override {
        if (window_) {
            window_->removeEventFilter(this);
        }
    }

    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Expose && window_->isExposed()) {
            ++count;
        }
        return false;
    }

private:
    QPointer<QWindow> window_;
};

// How far the centres of two frames lie apart, in each direction.
QPoint CentreOffset(const QRect& a, const QRect& b) {
    return QPoint(std::abs((a.left() + a.width() / 2) - (b.left() + b.width() / 2)),
                  std::abs((a.top() + a.height() / 2) - (b.top() + b.height() / 2)));
}

} // namespace

class WindowGeometryTest : public QObject {
    Q_OBJECT
private slots:
    // The English language file beside the program, as the bundle ships it, for -l en.
    void initTestCase() {
        fs::create_directories(fs::path(LanguageFileName("EN")).parent_path());
        fs::copy_file(KORVEX_SOURCE_DATA_DIR "/Korvex.EN.ini", LanguageFileName("EN"),
                      fs::copy_options::overwrite_existing);
    }

    // Every start shows the window where the last close left it, and that close stores what the
    // start restored: nothing creeps, however often the program is started.
    void positionAndSizeComeBackAtEveryStart() {
        WriteSettings("WindowLeft=37\nWindowTop=83\nWindowWidth=650\nWindowHeight=600\n");
        const QRect saved(37, 83, 650, 600);
        for (int start = 1; start <= 4; ++start) {
            QRect shown;
            StartAndClose([&] { shown = QRect(Form1->frameGeometry().topLeft(), Form1->size()); });
            QCOMPARE(shown, saved);
            QCOMPARE(StoredGeometry(), saved);
        }
    }

    // A window the user moved and resized while it was shown keeps that place from then on.
    void aWindowMovedByTheUserKeepsItsNewPlace() {
        WriteSettings("WindowLeft=37\nWindowTop=83\nWindowWidth=650\nWindowHeight=600\n");
        StartAndClose([] {
            Form1->move(120, 140);
            Form1->resize(700, 620);
            QTRY_COMPARE(Form1->frameGeometry().topLeft(), QPoint(120, 140));
            QTRY_COMPARE(Form1->size(), QSize(700, 620));
        });
        const QRect moved(120, 140, 700, 620);
        QCOMPARE(StoredGeometry(), moved);
        for (int start = 1; start <= 3; ++start) {
            StartAndClose();
            QCOMPARE(StoredGeometry(), moved);
        }
    }

    // The log window stands beside the main window, at the same height, and when it would pass
    // the right edge of the screen it is narrowed so that its frame ends there, as long as that
    // leaves it its design width.
    void theLogWindowEndsAtTheScreensEdge() {
        WriteSettings(Place(37, 83, 650, 600));
        QRect main;
        QRect log;
        QSize design;
        int areaEnd = 0;
        StartAndClose([&] {
            const QRect area = Form1->screen()->availableGeometry();
            areaEnd = area.right() + 1;
            design = Form2->DesignSize();
            // The log window wider than its design, with room beside the main window for its
            // design width and 100 pixels more.
            Form2->resize(design.width() + 300, Form2->height());
            const int border = Form2->frameGeometry().width() - Form2->width();
            const QPoint place(areaEnd - Form1->frameGeometry().width() -
                                   (design.width() + border + 100),
                               area.top() + 60);
            Form1->move(place);
            QTRY_COMPARE(Form1->frameGeometry().topLeft(), place);
            Form1->CheckBoxWindow->setChecked(true);
            QTRY_VERIFY(Form2->isVisible() && Form2->windowHandle()->isExposed());
            QTRY_COMPARE(Form2->frameGeometry().left(), Form1->frameGeometry().right() + 1);
            QTRY_COMPARE(Form2->frameGeometry().right() + 1, areaEnd);
            main = Form1->frameGeometry();
            log = Form2->frameGeometry();
        });
        QCOMPARE(log.left(), main.right() + 1);
        QCOMPARE(log.top(), main.top());
        QCOMPARE(log.right() + 1, areaEnd);
    }

    // The log window stays in front of the main window, so it hides none of its buttons where it
    // can help it: beside the main window where two thirds of its design width fit there, else
    // over the main window where it covers no button, at its top, in the screen's free area, and
    // two thirds of its design width wide at least. In both languages, whose buttons differ in
    // width, and also restored maximised at a start.
    void theLogWindowHidesNoButtonOfTheMainWindow_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<bool>("beside");
        for (const char* language : {"en", "ru"}) {
            // Where the window manager put it at a first start, in the middle of the screen.
            QTest::addRow("%s, design size", language)
                << language << QRect(506, 215, 0, 0) << false << true;
            QTest::addRow("%s, 1280x800 at the left edge", language)
                << language << QRect(0, 0, 1280, 800) << false << false;
            QTest::addRow("%s, maximised", language)
                << language << QRect(37, 83, 650, 600) << true << false;
        }
    }
    void theLogWindowHidesNoButtonOfTheMainWindow() {
        QFETCH(QString, language);
        QFETCH(QRect, stored);
        QFETCH(bool, maximised);
        QFETCH(bool, beside);
        WriteSettings(Place(stored.x(), stored.y(), stored.width(), stored.height()) +
                      (maximised ? "Maximized=1\n" : ""));
        QRect main;
        QRect log;
        QRect area;
        QSize client;
        QSize design;
        QStringList covered;
        StartAndClose(
            [&] {
                QTRY_VERIFY_WITH_TIMEOUT(!maximised || Form1->isMaximized(), 20000);
                AwaitSettledLogWindow();
                main = Form1->frameGeometry();
                log = Form2->frameGeometry();
                area = Form1->screen()->availableGeometry();
                client = Form2->size();
                design = Form2->DesignSize();
                covered = ButtonsUnder(log);
            },
            {"-v", "1", "-l", S(language)});
        const QString shown =
            QStringLiteral("log %1 beside %2 on %3, over %4")
                .arg(Text(log), Text(main), Text(area), covered.join(QStringLiteral(", ")));
        QVERIFY2(covered.isEmpty(), qPrintable(shown));
        QVERIFY2(area.contains(log), qPrintable(shown));
        QVERIFY2(client.width() * 3 >= design.width() * 2 && client.height() >= design.height(),
                 qPrintable(shown));
        QVERIFY2(log.top() == main.top(), qPrintable(shown));
        QVERIFY2(beside ? log.left() == main.right() + 1 : log.intersects(main), qPrintable(shown));
    }

    // The log window keeps the width the user gave it where it has room beside the main window,
    // also on a screen whose left edge is not at 0, and a placement that had to narrow it does
    // not take that width away: where there is room again, it comes back.
    void theLogWindowKeepsTheUsersWidth() {
        WriteSettings(Place(37, 83, 650, 600));
        int wanted = 0;
        QRect main;
        QRect log;
        QRect narrowed;
        StartAndClose(
            [&] {
                AwaitSettledLogWindow();
                const QRect area = Form1->screen()->availableGeometry();
                wanted = Form2->DesignSize().width() + 60;
                Form2->resize(wanted, Form2->height());
                QTRY_COMPARE(Form2->width(), wanted);
                // Moved where the log window has less room than that beside it, then back.
                const QPoint back = Form1->frameGeometry().topLeft();
                const QPoint near(area.right() + 1 - Form1->frameGeometry().width() - wanted + 40,
                                  back.y());
                Form1->move(near);
                QTRY_COMPARE(Form1->frameGeometry().topLeft(), near);
                QTRY_COMPARE(Form2->frameGeometry().right(), area.right());
                narrowed = Form2->frameGeometry();
                Form1->move(back);
                QTRY_COMPARE(Form1->frameGeometry().topLeft(), back);
                QTRY_COMPARE(Form2->width(), wanted);
                QTRY_COMPARE(Form2->frameGeometry().left(), Form1->frameGeometry().right() + 1);
                main = Form1->frameGeometry();
                log = Form2->frameGeometry();
            },
            {"-v", "1"});
        QVERIFY2(narrowed.width() < wanted, qPrintable(Text(narrowed)));
        QCOMPARE(log.left(), main.right() + 1);
        QCOMPARE(log.top(), main.top());
    }

    // The log window is placed once for each showing: a move of the user's stands when the window
    // is next covered and uncovered, also where it has no frame of its own (no window manager).
    void aMoveOfTheUsersStandsAfterAnExpose() {
        WriteSettings(Place(37, 83, 650, 600));
        QPoint moved;
        QPoint after;
        StartAndClose(
            [&] {
                AwaitSettledLogWindow();
                moved = Form1->screen()->availableGeometry().topLeft() + QPoint(100, 400);
                TExposeCount exposes(Form2->windowHandle());
                Form2->move(moved);
                QTRY_COMPARE(Form2->frameGeometry().topLeft(), moved);
                // The offscreen platform exposes a window at each move, and never when it is
                // uncovered.
                if (QGuiApplication::platformName() != QStringLiteral("offscreen")) {
                    // Over the log window, as another program's window would be.
                    QWidget cover(nullptr, Qt::ToolTip);
                    cover.setGeometry(Form2->frameGeometry());
                    cover.show();
                    QTRY_VERIFY(cover.windowHandle()->isExposed());
                    exposes.count = 0;
                }
                QTRY_VERIFY(exposes.count > 0);
                AwaitQueuedCalls();
                after = Form2->frameGeometry().topLeft();
            },
            {"-v", "1"});
        QCOMPARE(after, moved);
    }

    // Shown with the program, the log window's frame stands right beside the main window's and
    // at its top from the first moment, not only after the main window is next moved.
    void theLogWindowStartsBesideTheMainWindow() {
        WriteSettings("WindowLeft=37\nWindowTop=83\nWindowWidth=650\nWindowHeight=600\n");
        QRect main;
        QRect log;
        StartAndClose(
            [&] {
                bool logSettled = false;
                WhenSettled([] { return Form2; }, [&] { logSettled = true; });
                QTRY_VERIFY_WITH_TIMEOUT(logSettled, 20000);
                main = Form1->frameGeometry();
                log = Form2->frameGeometry();
            },
            {"-v", "1"});
        QCOMPARE(log.left(), main.right() + 1);
        QCOMPARE(log.top(), main.top());
    }

    // The main window's move that the window manager reports when it frames the main window can
    // come after the log window was shown and before the log window is framed, as on a slow
    // first start: the log window's frame, not its client area, then goes beside the main
    // window's, and stays there.
    void theLogWindowMovedBeforeItIsFramedStandsBesideTheMainWindow() {
        WriteSettings("WindowLeft=37\nWindowTop=83\nWindowWidth=650\nWindowHeight=600\n");
        QRect main;
        QRect log;
        int border = 0;
        StartAndClose([&] {
            Form1->CheckBoxWindow->setChecked(true);
            // Placed beside where the main window stood before the window manager framed it.
            MoveFrameTo(Form2, QPoint(0, 0));
            Form2->show();
            // In the same turn, before any answer of the window manager to the show is read.
            QRect frame = Form1->frameGeometry();
            TMessage moving = PackMoving(&frame);
            Form1->Dispatch(moving);
            bool logSettled = false;
            WhenSettled([] { return Form2; }, [&] { logSettled = true; });
            QTRY_VERIFY_WITH_TIMEOUT(logSettled, 20000);
            main = Form1->frameGeometry();
            log = Form2->frameGeometry();
            border = (Form2->frameGeometry().width() - Form2->width()) / 2;
        });
        // Under a window manager the framing of a log window shown an instant before can still
        // win the race with the request for its frame's place; it then stands one border off.
        // A client area put where the frame belongs stands a title bar off.
        const QPoint off(log.left() - (main.right() + 1), log.top() - main.top());
        QVERIFY2(std::abs(off.x()) <= border && std::abs(off.y()) <= border,
                 qPrintable(QStringLiteral("log %1 beside %2: %3,%4 off, the border is %5")
                                .arg(Text(log), Text(main))
                                .arg(off.x())
                                .arg(off.y())
                                .arg(border)));
    }

    // A question asked as the program starts, while the window manager is still placing the main
    // window (the create-folder question of an immediate start), stands centred on that window.
    void aQuestionStandsOverTheMainWindowFromTheStart_data() {
        QTest::addColumn<QString>("settings");
        QTest::newRow("stored place")
            << QStringLiteral("WindowLeft=37\nWindowTop=83\nWindowWidth=650\nWindowHeight=600\n");
        QTest::newRow("first start") << QString();
    }
    void aQuestionStandsOverTheMainWindowFromTheStart() {
        QFETCH(QString, settings);
        WriteSettings(S(settings));
        QRect main;
        QRect box;
        QMessageBox::StandardButton answer = QMessageBox::NoButton;
        // Asked in the first turn of the program's event loop, as a start message is.
        QTimer::singleShot(0, qApp, [&] {
            WhenSettled(
                [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
                [&] {
                    auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    main = Form1->frameGeometry();
                    box = shown->frameGeometry();
                    shown->button(QMessageBox::Cancel)->click();
                });
            answer = Dialogs::MessageBox(Form1, QMessageBox::Warning, QStringLiteral("Внимание"),
                                         QStringLiteral("Создать его?"),
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            Form1->close();
        });
        RunProgram(*qApp, {});
        QCOMPARE(answer, QMessageBox::Cancel);
        QVERIFY(box.isValid());
        const QPoint offset = CentreOffset(box, main);
        QVERIFY2(offset.x() <= 1 && offset.y() <= 1,
                 qPrintable(QStringLiteral("box %1,%2 %3x%4 over window %5,%6 %7x%8")
                                .arg(box.x())
                                .arg(box.y())
                                .arg(box.width())
                                .arg(box.height())
                                .arg(main.x())
                                .arg(main.y())
                                .arg(main.width())
                                .arg(main.height())));
    }

    // Neither a question nor the log window's first show waits for a minimised main window,
    // which the window manager does not put on the screen until it is restored: the question is
    // on the screen from the first turn of the event loop after it was asked, the log window
    // from its show timer's first turn.
    void nothingWaitsForAMinimisedMainWindow() {
        WriteSettings("WindowLeft=37\nWindowTop=83\nWindowWidth=650\nWindowHeight=600\n");
        bool boxAtFirstTurn = false;
        bool logAtFirstTurn = false;
        bool logTimerFired = false;
        StartAndClose([&] {
            const bool offscreen = QGuiApplication::platformName() == QStringLiteral("offscreen");
            Form1->showMinimized();
            // The offscreen platform keeps a minimised window exposed.
            QTRY_VERIFY(Form1->isMinimized() && (offscreen || !Form1->windowHandle()->isExposed()));
            QTimer::singleShot(0, qApp, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                boxAtFirstTurn = box != nullptr && box->isVisible();
            });
            auto* answer = new QTimer(qApp);
            connect(answer, &QTimer::timeout, answer, [answer] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    answer->deleteLater();
                    box->button(QMessageBox::No)->click();
                }
            });
            answer->start(20);
            QCOMPARE(Dialogs::MessageBox(Form1, QMessageBox::Critical, QStringLiteral("Внимание"),
                                         QStringLiteral("Продолжить?"),
                                         QMessageBox::Yes | QMessageBox::No),
                     QMessageBox::No);
            QVERIFY(!Form2->isVisible());
            connect(Form2->TimerShow, &QTimer::timeout, Form2, [&] {
                if (!logTimerFired)
                    logAtFirstTurn = Form2->isVisible();
                logTimerFired = true;
            });
            Form1->CheckBoxWindow->setChecked(true);
            QTRY_VERIFY(logTimerFired);
        });
        QVERIFY(boxAtFirstTurn);
        QVERIFY(logAtFirstTurn);
    }

    // Maximized tells whether the window was maximised when it closed; the place and size of
    // the normal window are stored only by a close in the normal state.
    void theStateAtTheCloseDecidesWhatIsStored_data() {
        QTest::addColumn<Qt::WindowStates>("state");
        QTest::addColumn<int>("maximized");
        QTest::newRow("normal") << Qt::WindowStates(Qt::WindowNoState) << 0;
        QTest::newRow("maximised") << Qt::WindowStates(Qt::WindowMaximized) << 1;
        QTest::newRow("minimised from maximised")
            << (Qt::WindowMaximized | Qt::WindowMinimized) << 0;
        QTest::newRow("minimised") << Qt::WindowStates(Qt::WindowMinimized) << 0;
    }
    void theStateAtTheCloseDecidesWhatIsStored() {
        QFETCH(Qt::WindowStates, state);
        QFETCH(int, maximized);
        WriteSettings("WindowLeft=37\nWindowTop=83\nWindowWidth=650\nWindowHeight=600\n"
                      "Maximized=0\n");
        StartAndClose([&] {
            Form1->setWindowState(state);
            QTRY_COMPARE(Form1->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized), state);
        });
        QCOMPARE(StoredValue("Maximized"), maximized);
        QCOMPARE(StoredGeometry(), QRect(37, 83, 650, 600));
    }
};

KORVEX_QTEST_MAIN(WindowGeometryTest)
#include "WindowGeometryTest.moc"
