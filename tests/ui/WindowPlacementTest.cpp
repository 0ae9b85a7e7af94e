// Where a dialog's frame goes over its window's: centred, and kept on the screen's work area;
// and where a window's frame stays usable on the screen.
#include "ui/WindowPlacement.h"
#include "KorvexTestMain.h"

#include <QTest>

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

    // A frame inside the area and no smaller than the least size stays as it is; one that is
    // too small grows to that size, and one that leaves the area moves back inside it, the
    // least distance, as small as the area asks but never below the least size.
    void aFrameIsKeptUsableOnTheScreen_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("inside, at the least size")
            << QRect(600, 100, 619, 548) << QRect(600, 100, 619, 548);
        QTest::newRow("inside, larger") << QRect(0, 24, 1600, 976) << QRect(0, 24, 1600, 976);
        QTest::newRow("narrowed to the edge, too narrow")
            << QRect(1282, 24, 318, 825) << QRect(981, 24, 619, 825);
        QTest::newRow("no width left, off the right")
            << QRect(1600, 24, 0, 600) << QRect(981, 24, 619, 600);
        QTest::newRow("too low, below the bottom")
            << QRect(200, 700, 700, 300) << QRect(200, 452, 700, 548);
        QTest::newRow("above the top and left of the area")
            << QRect(-50, 0, 700, 600) << QRect(0, 24, 700, 600);
        QTest::newRow("taller than the area")
            << QRect(100, 24, 700, 1200) << QRect(100, 24, 700, 976);
    }
    void aFrameIsKeptUsableOnTheScreen() {
        QFETCH(QRect, frame);
        QFETCH(QRect, expected);
        const QRect area(0, 24, 1600, 976);
        QCOMPARE(KeptOnScreen(frame, QSize(619, 548), area), expected);
    }

    // An area smaller than the least size: the least size, its top left corner in the area.
    void theLeastSizeWinsOverASmallArea() {
        QCOMPARE(KeptOnScreen(QRect(300, 300, 100, 100), QSize(619, 548), QRect(0, 0, 500, 400)),
                 QRect(0, 0, 619, 548));
    }
};

KORVEX_QTEST_MAIN(WindowPlacementTest)
#include "WindowPlacementTest.moc"
