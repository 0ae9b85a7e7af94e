/*
 * Tests the window helpers: rounding in MulDiv, reading properties from a form's resource, scaling
 * a window's create size by text height and frame metrics, finding the deepest control under a
 * point, and routing wheel turns to the list or log under the pointer. PrepareStartUpState runs
 * once before all tests. Tests that need the globals Form1 and Form2 point them at forms on the
 * stack and set them back to null before those forms are destroyed.
 */
#include "app/Windowtools.h"
#include "KorvexTestMain.h"
#include "StartUpState.h"
#include "app/KorvexUnit1.h"
#include "app/KorvexUnit2.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace {

// Builds a vertical wheel event at a global point, with the position inside the target derived
// from it, and sends it synchronously, so the target's handling has run when this returns; the
// tests pass -120, one ordinary notch.
void sendWheel(QWidget* target, const QPoint& global, int delta) {
    QWheelEvent wheel(target->mapFromGlobal(QPointF(global)), QPointF(global), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

// The global point at the widget's centre, the point both the wheel turns and DeepestControlAt are
// aimed at.
QPoint centreOf(const QWidget* widget) {
    return widget->mapToGlobal(widget->rect().center());
}

// Enough rows (200 in the tests) leave the list's vertical scroll bar a range to move in, which
// the wheel tests check through its value.
void fill(QListWidget* list, int rows) {
    for (int i = 0; i < rows; ++i)
        list->addItem(QStringLiteral("row %1").arg(i));
}

} // namespace

class WindowtoolsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::PrepareStartUpState(); }

    // Worked cases: 617*16/13 = 759.38 gives 759; 10/3 = 3.33 gives 3; 2000000000*3 needs more
    // than 32 bits before the division by 4, yet the result 1500000000 must come out exact; a zero
    // divisor gives -1.
    void mulDivRoundsToNearest_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("denominator");
        QTest::addColumn<int>("result");
        QTest::newRow("exact") << 617 << 13 << 13 << 617;
        QTest::newRow("grows by 16/13") << 617 << 16 << 13 << 759;
        QTest::newRow("half rounds up") << 1 << 1 << 2 << 1;
        QTest::newRow("negative half rounds away from zero") << -1 << 1 << 2 << -1;
        QTest::newRow("below half rounds down") << 10 << 1 << 3 << 3;
        QTest::newRow("no overflow") << 2000000000 << 3 << 4 << 1500000000;
        QTest::newRow("zero divisor") << 5 << 5 << 0 << -1;
    }
    void mulDivRoundsToNearest() {
        QFETCH(int, number);
        QFETCH(int, numerator);
        QFETCH(int, denominator);
        QFETCH(int, result);
        QCOMPARE(MulDiv(number, numerator, denominator), result);
    }

    // The log window's form resource gives 96 pixels per inch and a text height of 13; every
    // failing read must leave its output untouched, which the value 7 checks.
    void formResourceOfTheLogWindow() {
        TForm2 form;
        std::uint8_t ppi = 0;
        std::int16_t textHeight = 0;
        QVERIFY(ReadFormResourceByte(&form, "PixelsPerInch", ppi));
        QVERIFY(ReadFormResourceWord(&form, "TextHeight", textHeight));
        QCOMPARE(ppi, std::uint8_t(96));
        QCOMPARE(textHeight, std::int16_t(13));
        QByteArray text;
        QVERIFY(ReadFormResourceProperty(&form, "BorderStyle", text));
        QCOMPARE(text, QByteArray("bsSizeable"));

        std::int16_t untouched = 7;
        QVERIFY(!ReadFormResourceWord(&form, "NoSuchProperty", untouched));
        // A property that exists but holds a name, not a number, also fails the word read.
        QVERIFY(!ReadFormResourceWord(&form, "BorderStyle", untouched)); // not a number
        QVERIFY(!ReadFormResourceWord(nullptr, "TextHeight", untouched));
        QObject plain;
        // A plain QObject has no form resource to read.
        QVERIFY(!ReadFormResourceWord(&plain, "TextHeight", untouched));
        QCOMPARE(untouched, std::int16_t(7));
    }

    void createSizeRules_data() {
        QTest::addColumn<int>("border");
        QTest::addColumn<int>("currentTextHeight");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // Design window 625 x 557: client 617 x 523 in a 4-pixel frame with a 26-pixel caption;
        // the current frame is 6 pixels, the caption 20, the dialog frame 5.
        QTest::newRow("sizeable, same text: only the frame changes")
            << int(bsSizeable) << 13 << 617 + 12 << 523 + 20 + 12;
        // 617*16/13 rounds to 759 and 523*16/13 = 643.7 to 644; then 12 for two 6-pixel frames and
        // 20 for the caption.
        QTest::newRow("sizeable, larger text scales the client")
            << int(bsSizeable) << 16 << 759 + 12 << 644 + 20 + 12;
        // A sizeable tool window is sized by the same rule as bsSizeable.
        QTest::newRow("size tool window as sizeable")
            << int(bsSizeToolWin) << 16 << 759 + 12 << 644 + 20 + 12;
        // Text height 16 does not scale a dialog: only the frame is added to the design size.
        QTest::newRow("dialog: twice the frame across, once down")
            << int(bsDialog) << 16 << 625 + 4 << 557 + 2;
        QTest::newRow("single border as dialog") << int(bsSingle) << 13 << 625 + 4 << 557 + 2;
        // With no border the create size stays the design size, whatever the text height.
        QTest::newRow("no border") << int(bsNone) << 16 << 625 << 557;
    }
    // Fixed frame metrics make the results the same on every platform; the design window is 625 x
    // 557 at text height 13.
    void createSizeRules() {
        QFETCH(int, border);
        QFETCH(int, currentTextHeight);
        QFETCH(int, width);
        QFETCH(int, height);
        TFrameMetrics frame;
        frame.FrameX = frame.FrameY = 6;
        frame.Caption = 20;
        frame.DialogFrameX = frame.DialogFrameY = 5;
        TCreateParams params;
        params.Width = 625;
        params.Height = 557;
        AdjustCreateSize(static_cast<TFormBorderStyle>(border), 13, currentTextHeight, frame,
                         params);
        QCOMPARE(params.Width, width);
        QCOMPARE(params.Height, height);
    }

    // The constructed log window's client is its design client 617 x 523 scaled by the current
    // text height over the design 13.
    void logWindowClientFollowsTheTextHeight() {
        TForm2 form;
        const int current = CurrentTextHeight(&form, 96);
        QCOMPARE(form.width(), MulDiv(617, current, 13));
        QCOMPARE(form.height(), MulDiv(523, current, 13));
        TCreateParams untouched{1, 2, 3, 4, nullptr};
        // A null form leaves the create params as they were.
        AdjustFormCreateSize(nullptr, untouched);
        QCOMPARE(untouched.Width, 3);
    }

    // The third flag lets disabled controls count, the fourth lets windowed controls count.
    void deepestControlAt() {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // A list is found itself, not its viewport, through panels and splitters.
        QCOMPARE(DeepestControlAt(&form, centreOf(form.ListBox1), false, true), form.ListBox1);
        // A label laid over a progress bar is the control there.
        QCOMPARE(DeepestControlAt(&form, centreOf(form.LabelProgressbar1), false, true),
                 form.LabelProgressbar1);
        // Disabled, the list is skipped unless the third flag is set, and the panel under it is
        // found instead.
        form.ListBox1->setEnabled(false);
        QCOMPARE(DeepestControlAt(&form, centreOf(form.ListBox1), false, true), form.PanelTop);
        QCOMPARE(DeepestControlAt(&form, centreOf(form.ListBox1), true, true), form.ListBox1);
        // Without windowed controls only those of the form itself count: none here.
        QCOMPARE(DeepestControlAt(&form, centreOf(form.ListBox1), true, false), nullptr);
        // A null form finds nothing.
        QCOMPARE(DeepestControlAt(nullptr, QPoint(), true, true), nullptr);
    }

    // A turn over a list that lacks focus moves focus to that list and scrolls it, while the
    // focused list keeps its position.
    void wheelMovesFocusAndScrollsTheListUnderThePointer() {
        TForm1 form;
        Form1 = &form;
        fill(form.ListBox1, 200);
        fill(form.ListBoxResults, 200);
        // Enabled, as the results list is once it has rows.
        form.ListBoxResults->setEnabled(true);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.ListBox1->setFocus();
        QTRY_COMPARE(form.focusWidget(), form.ListBox1);

        sendWheel(form.ListBoxResults->viewport(), centreOf(form.ListBoxResults), -120);
        QTRY_COMPARE(form.focusWidget(), form.ListBoxResults);
        QTRY_VERIFY(form.ListBoxResults->verticalScrollBar()->value() > 0);
        QCOMPARE(form.ListBox1->verticalScrollBar()->value(), 0);

        // Over the focused list of the active window the turn takes the ordinary path.
        const int before = form.ListBoxResults->verticalScrollBar()->value();
        sendWheel(form.ListBoxResults->viewport(), centreOf(form.ListBoxResults), -120);
        QVERIFY(form.ListBoxResults->verticalScrollBar()->value() > before);
        Form1 = nullptr;
    }

    // Both globals point at stack forms, so a turn over the log, a separate window, is routed
    // while the main window is active.
    void wheelReachesTheLogAcrossWindows() {
        TForm1 main;
        Form1 = &main;
        TForm2 log;
        Form2 = &log;
        for (int i = 0; i < 300; ++i)
            log.AddLine("line " + std::to_string(i));
        QApplication::processEvents();
        // Back at the top, so a value above 0 afterwards shows that the turn scrolled the log.
        log.Memo1->verticalScrollBar()->setValue(0);
        main.show();
        // After the main window, whose showing places the log and hides it while its box is
        // unticked.
        log.move(main.x() + main.width(), main.y());
        log.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));

        // The turn scrolls the log, gives its memo focus and activates the log window.
        sendWheel(log.Memo1->viewport(), centreOf(log.Memo1), -120);
        QTRY_VERIFY(log.Memo1->verticalScrollBar()->value() > 0);
        QCOMPARE(log.focusWidget(), log.Memo1);
        QTRY_VERIFY(log.isActiveWindow());
        Form2 = nullptr;
        Form1 = nullptr;
    }

    // A window manager may refuse to activate the window: the turn delivered again then takes
    // the ordinary path instead of being delivered again and again.
    void aTurnIsDeliveredAgainOnlyOnce() {
        // Another window is active, so the first routed turn must ask for activation before it can
        // take effect.
        TForm1 other;
        TForm1 form;
        fill(form.ListBox1, 200);
        form.show();
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QWidget* const controls[] = {form.ListBox1};
        bool handled = false;
        RouteMouseWheel(&form, 0, -120, centreOf(form.ListBox1), handled, controls, 1);
        QVERIFY(handled);
        QVERIFY(!form.isActiveWindow()); // the activation has not arrived yet
        bool again = false;
        // The same turn again, before the activation has arrived, is not handled, so it takes the
        // ordinary path.
        RouteMouseWheel(&form, 0, -120, centreOf(form.ListBox1), again, controls, 1);
        QVERIFY(!again);
        // Pending events are handled while both forms still exist.
        QApplication::processEvents();
    }

    void nothingIsRoutedWithoutControls() {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        bool handled = false;
        QWidget* const controls[] = {form.ListBox1};
        // A count of 0 or a null control array routes nothing.
        RouteMouseWheel(nullptr, 0, -120, centreOf(form.ListBox1), handled, controls, 0);
        RouteMouseWheel(nullptr, 0, -120, centreOf(form.ListBox1), handled, nullptr, 1);
        QVERIFY(!handled);
        // A control that is not listed is left to its ordinary handling.
        RouteMouseWheel(&form, 0, -120, centreOf(form.ListBoxResults), handled, controls, 1);
        QVERIFY(!handled);
    }
};

KORVEX_QTEST_MAIN(WindowtoolsTest)
#include "WindowtoolsTest.moc"
