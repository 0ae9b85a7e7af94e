// Where a dialog's frame goes over its window's: centred, and kept on the screen's work area;
// where a window in front of another goes, and what the controls of a window are.
#include "ui/WindowPlacement.h"
#include "KorvexTestMain.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

class WindowPlacementTest : public QObject {
    Q_OBJECT
private slots:
    void aFrameIsCentredOnItsWindowAndKeptOnTheScreen_data() {
        QTest::addColumn<QRect>("over");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("inside") << QRect(100, 50, 600, 400) << QPoint(300, 200);
        QTest::newRow("odd sizes round to the left") << QRect(0, 30, 201, 101) << QPoint(0, 30);
        QTest::newRow("window off the left and top")
            << QRect(-500, -300, 600, 400) << QPoint(0, 24);
        QTest::newRow("window off the right and bottom")
            << QRect(1100, 700, 600, 400) << QPoint(1080, 700);
    }
    void aFrameIsCentredOnItsWindowAndKeptOnTheScreen() {
        QFETCH(QRect, over);
        QFETCH(QPoint, expected);
        const QRect workArea(0, 24, 1280, 776);
        QCOMPARE(CentredFramePosition(QSize(200, 100), over, workArea), expected);
    }

    // Without a screen to keep to, the centre is all that counts.
    void withoutAWorkAreaOnlyTheCentreCounts() {
        QCOMPARE(CentredFramePosition(QSize(200, 100), QRect(-500, -300, 600, 400), QRect()),
                 QPoint(-300, -150));
    }

    // A window in front of the main window goes beside it at its wanted size, narrower where the
    // room asks, down to two thirds of its design width (here 414 of 619), on the right and else
    // on the left; only where neither side has that room does it stand over the main window, two
    // thirds wide, where it covers the fewest controls, then the least of the main window, then
    // nearest to the main window's right side. It keeps the main window's top where the area's
    // height allows, and its design height at least.
    void aWindowInFrontHidesAsFewControlsAsItCan_data() {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QList<QRect>>("controls");
        QTest::addColumn<QRect>("expected");
        const QRect screen(0, 0, 1600, 1000);
        // A main window 1282 wide at the left edge: a list, the buttons to its right, a button
        // below it on the left, two at the bottom right.
        const QList<QRect> mainControls{{9, 40, 1140, 300},   {1160, 40, 114, 90},
                                        {9, 500, 170, 40},    {1160, 600, 114, 90},
                                        {1000, 800, 100, 20}, {1110, 800, 60, 20}};
        QTest::newRow("beside on the right at the wanted width")
            << screen << QRect(100, 100, 600, 600) << QSize(619, 610) << QList<QRect>()
            << QRect(700, 100, 619, 610);
        QTest::newRow("narrowed to the room on the right")
            << screen << QRect(506, 215, 589, 610) << QSize(619, 610) << QList<QRect>()
            << QRect(1095, 215, 505, 610);
        QTest::newRow("beside on the left where the right has too little room")
            << screen << QRect(900, 50, 600, 600) << QSize(619, 610) << QList<QRect>()
            << QRect(281, 50, 619, 610);
        QTest::newRow("narrowed to the room on the left")
            << screen << QRect(500, 50, 1000, 600) << QSize(619, 610) << QList<QRect>()
            << QRect(0, 50, 500, 610);
        QTest::newRow("over the main window between its controls")
            << screen << QRect(0, 0, 1282, 825) << QSize(619, 825) << mainControls
            << QRect(586, 0, 414, 825);
        QTest::newRow("over the fewest controls, nearest to the right side")
            << screen << QRect(0, 0, 1600, 1000) << QSize(619, 1000)
            << QList<QRect>{{0, 0, 500, 20},
                            {550, 0, 500, 20},
                            {1100, 0, 500, 20},
                            {1300, 500, 300, 20}}
            << QRect(1100 - 414, 0, 414, 1000);
        QTest::newRow("over the least of the main window, at a width the user chose")
            << screen << QRect(100, 100, 1300, 600) << QSize(300, 610) << QList<QRect>()
            << QRect(1300, 100, 300, 610);
        QTest::newRow("on a screen whose left edge is at 1600")
            << QRect(1600, 0, 1600, 1000) << QRect(1700, 100, 650, 600) << QSize(679, 610)
            << QList<QRect>() << QRect(2350, 100, 679, 610);
        QTest::newRow("raised to stay inside the area")
            << screen << QRect(100, 700, 600, 600) << QSize(619, 600) << QList<QRect>()
            << QRect(700, 400, 619, 600);
        QTest::newRow("no taller than the area")
            << screen << QRect(100, 24, 600, 600) << QSize(619, 1200) << QList<QRect>()
            << QRect(700, 0, 619, 1000);
        QTest::newRow("no lower than its design")
            << screen << QRect(100, 100, 600, 600) << QSize(619, 300) << QList<QRect>()
            << QRect(700, 100, 619, 548);
        QTest::newRow("an area smaller than its least size")
            << QRect(0, 0, 500, 400) << QRect(0, 0, 300, 300) << QSize(619, 300) << QList<QRect>()
            << QRect(86, 0, 414, 548);
        QTest::newRow("no area") << QRect() << QRect(1400, 100, 600, 600) << QSize(619, 300)
                                 << QList<QRect>() << QRect(2000, 100, 619, 300);
    }
    void aWindowInFrontHidesAsFewControlsAsItCan() {
        QFETCH(QRect, area);
        QFETCH(QRect, main);
        QFETCH(QSize, wanted);
        QFETCH(QList<QRect>, controls);
        QFETCH(QRect, expected);
        QCOMPARE(FrameBeside(main, wanted, QSize(414, 548), area, controls), expected);
    }

    // The controls of a window are what the user works with, each once: buttons, also disabled
    // ones, a list with its scroll bars and a label that acts on a click; a plain label, a
    // hidden button and a window of its own are none.
    void theControlsOfAWindowAreWhatTheUserWorksWith() {
        QWidget window;
        window.setGeometry(200, 100, 400, 300);
        auto* layout = new QVBoxLayout(&window);
        auto* button = new QPushButton(QStringLiteral("Add"));
        auto* disabled = new QPushButton(QStringLiteral("Start"));
        disabled->setEnabled(false);
        auto* hidden = new QPushButton(QStringLiteral("Hidden"));
        hidden->hide();
        auto* list = new QListWidget;
        for (int row = 0; row < 50; ++row) {
            list->addItem(QString(80, QLatin1Char('x')));
        }
        auto* clickable = new QLabel(QStringLiteral("do nothing"));
        clickable->setCursor(Qt::PointingHandCursor);
        auto* panel = new QWidget;
        auto* inner = new QHBoxLayout(panel);
        inner->addWidget(new QLabel(QStringLiteral("5. When all files are done,")));
        inner->addWidget(clickable);
        for (QWidget* widget :
             {static_cast<QWidget*>(button), static_cast<QWidget*>(disabled),
              static_cast<QWidget*>(hidden), static_cast<QWidget*>(list), panel}) {
            layout->addWidget(widget);
        }
        auto* own = new QWidget(&window, Qt::Tool);
        own->setFocusPolicy(Qt::StrongFocus);
        window.show();
        own->show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto frame = [&window](const QWidget* widget) {
            return QRect(window.geometry().topLeft() + widget->mapTo(&window, QPoint()),
                         widget->size());
        };
        QList<QRect> expected{frame(button), frame(disabled), frame(list), frame(clickable)};
        QList<QRect> found = ControlFrames(&window);
        const auto order = [](const QRect& a, const QRect& b) {
            return std::make_pair(a.top(), a.left()) < std::make_pair(b.top(), b.left());
        };
        std::sort(expected.begin(), expected.end(), order);
        std::sort(found.begin(), found.end(), order);
        QCOMPARE(found, expected);
        QCOMPARE(frame(button).topLeft(), button->mapToGlobal(QPoint()));
    }
};

KORVEX_QTEST_MAIN(WindowPlacementTest)
#include "WindowPlacementTest.moc"
