// Where a dialog's frame goes over its window's: centred, and kept on the screen's work area.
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
};

KORVEX_QTEST_MAIN(WindowPlacementTest)
#include "WindowPlacementTest.moc"
