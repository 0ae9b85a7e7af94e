#include "KorvexTestMain.h"
#include "StartUpState.h"
#include "app/KorvexUnit1.h"
#include "app/KorvexUnit2.h"
#include "ui/QtText.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Counts the window messages (custom events) that reach a form.
class TMessageCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() >= QEvent::User)
            ++count;
        return false;
    }
};

class TShowCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show)
            ++count;
        return false;
    }
};

struct TAppend {
    bool line; // AddLine, else AddText
    std::string text;
};

} // namespace

Q_DECLARE_METATYPE(std::vector<TAppend>)

class LogWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::PrepareStartUpState(); }

    void init() {
        Form1 = new TForm1;
        Form2 = new TForm2;
    }
    void cleanup() {
        delete Form2;
        delete Form1;
    }

    void drainRules_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<std::vector<TAppend>>("appends");
        QTest::addColumn<QString>("after");
        using V = std::vector<TAppend>;
        QTest::newRow("two lines, one memo update")
            << QString() << V{{true, "A"}, {true, "B"}} << QStringLiteral("A\nB");
        QTest::newRow("text on an empty memo")
            << QString() << V{{false, "X"}} << QStringLiteral("X");
        QTest::newRow("text ending in a break leaves an empty last line")
            << QStringLiteral("L") << V{{false, "ABC\n"}} << QStringLiteral("LABC\n");
        QTest::newRow("text continues the empty last line")
            << QStringLiteral("LABC\n") << V{{false, "D"}} << QStringLiteral("LABC\nD");
        QTest::newRow("text beginning with a break")
            << QStringLiteral("L") << V{{false, "\nY"}} << QStringLiteral("L\nY");
        QTest::newRow("line then text before the GUI runs")
            << QStringLiteral("L") << V{{true, "A"}, {false, "B"}} << QStringLiteral("L\nAB");
        QTest::newRow("text then line drained by the text rule")
            << QStringLiteral("L") << V{{false, "x"}, {true, "A"}} << QStringLiteral("Lx\nA");
        QTest::newRow("CR LF written by the program")
            << QStringLiteral("L") << V{{true, "A\r\nB"}} << QStringLiteral("L\nA\nB");
        QTest::newRow("blank line")
            << QStringLiteral("L") << V{{true, "\n"}} << QStringLiteral("L\n\n");
        QTest::newRow("empty appends change nothing")
            << QStringLiteral("L") << V{{true, ""}, {false, ""}} << QStringLiteral("L");
    }
    void drainRules() {
        QFETCH(QString, before);
        QFETCH(std::vector<TAppend>, appends);
        QFETCH(QString, after);
        Form2->Memo1->setPlainText(before);
        for (const TAppend& append : appends)
            append.line ? Form2->AddLine(append.text) : Form2->AddText(append.text);
        QCOMPARE(Form2->Memo1->toPlainText(), before); // nothing before the GUI thread runs
        QApplication::processEvents();
        QCOMPARE(Form2->Memo1->toPlainText(), after);
    }

    void emptyAppendsPostNothing() {
        TMessageCounter counter;
        Form2->installEventFilter(&counter);
        Form2->AddLine("");
        Form2->AddText("");
        QApplication::processEvents();
        QCOMPARE(counter.count, 0);
        // One message moves everything queued until it runs, so the second append posts none.
        Form2->AddLine("A");
        Form2->AddText("B");
        QApplication::processEvents();
        QCOMPARE(counter.count, 1);
        Form2->AddText("C");
        QApplication::processEvents();
        QCOMPARE(counter.count, 2);
    }

    // Text larger than one drain goes into the memo in several messages, and reads exactly as
    // if it had been moved at once: no character, CR LF pair or line split differently.
    void largeTextMovesInSlicesWithoutChangingIt() {
        std::string unbroken;
        while (unbroken.size() < 200 * 1024)
            unbroken += "Ж";
        std::string lines;
        while (lines.size() < 300 * 1024)
            lines += "frame=  1 Кадр\r\n";
        TMessageCounter counter;
        Form2->installEventFilter(&counter);
        Form2->Memo1->setPlainText(QStringLiteral("start"));
        Form2->AddText(unbroken);
        Form2->AddLine("middle");
        Form2->AddText(lines);
        Form2->AddLine("end");
        QString expected = QStringLiteral("start") + Q(unbroken) + QStringLiteral("\nmiddle") +
                           Q(lines) + QStringLiteral("\nend");
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QTRY_COMPARE_WITH_TIMEOUT(Form2->Memo1->toPlainText(), expected, 10000);
        QVERIFY(counter.count > 5);
    }

    // A flush moves a backlog of several slices at once, and a message that comes after the
    // flush cannot turn the next continued text into a line of its own.
    void flushMovesEverythingAtOnce() {
        std::string lines;
        while (lines.size() < 300 * 1024)
            lines += "frame=  1 Кадр\n";
        Form2->Memo1->setPlainText(QStringLiteral("start"));
        Form2->AddLine("header");
        Form2->AddText(lines);
        Form2->FlushPendingText();
        const QString flushed = QStringLiteral("start\nheader") + Q(lines);
        QCOMPARE(Form2->Memo1->toPlainText(), flushed);
        Form2->AddText("tail");
        QApplication::processEvents();
        QCOMPARE(Form2->Memo1->toPlainText(), flushed + QStringLiteral("tail"));
    }

    void caretGoesToTheEnd() {
        Form2->Memo1->setPlainText(QStringLiteral("first\nsecond"));
        QTextCursor start = Form2->Memo1->textCursor();
        start.movePosition(QTextCursor::Start);
        Form2->Memo1->setTextCursor(start);
        Form2->AddLine("third");
        QApplication::processEvents();
        QCOMPARE(Form2->Memo1->textCursor().position(), Form2->Memo1->toPlainText().size());
        // A line message that finds the buffer already drained still moves the caret.
        Form2->Memo1->setTextCursor(start);
        Form2->AddText("x");
        Form2->AddLine("y");
        QApplication::processEvents();
        QCOMPARE(Form2->Memo1->toPlainText(), QStringLiteral("first\nsecond\nthirdx\ny"));
        QCOMPARE(Form2->Memo1->textCursor().position(), Form2->Memo1->toPlainText().size());
    }

    // During a job the view follows the end of the log downwards, and stays at the left edge
    // although the caret ends a long status line, unless the user has scrolled sideways.
    void theViewFollowsTheEndWithoutScrollingSideways_data() {
        QTest::addColumn<int>("userColumn");
        QTest::newRow("at the left edge") << 0;
        QTest::newRow("scrolled sideways by the user") << 40;
    }
    void theViewFollowsTheEndWithoutScrollingSideways() {
        QFETCH(int, userColumn);
        Form2->resize(400, 300);
        Form2->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form2));
        const std::string longLine = "frame=  1 fps=0.0 q=0.0 size=" + std::string(300, 'x');
        for (int i = 0; i < 50; ++i)
            Form2->AddLine("Input #0, an error's reason at the line start " + longLine);
        QApplication::processEvents();
        QScrollBar* sideways = Form2->Memo1->horizontalScrollBar();
        QScrollBar* down = Form2->Memo1->verticalScrollBar();
        QVERIFY(sideways->maximum() > userColumn);
        sideways->setValue(userColumn);
        // The tool's status line, held back until its line end arrives.
        Form2->AddText("\n" + longLine);
        QApplication::processEvents();
        QCOMPARE(sideways->value(), userColumn);
        QCOMPARE(down->value(), down->maximum());
        QCOMPARE(Form2->Memo1->textCursor().position(), Form2->Memo1->toPlainText().size());
    }

    void clearWhileTextIsPending() {
        Form2->Memo1->setPlainText(QStringLiteral("old"));
        Form2->AddLine("new");
        Form2->N1->trigger();
        QCOMPARE(Form2->Memo1->toPlainText(), QString());
        QApplication::processEvents();
        QCOMPARE(Form2->Memo1->toPlainText(), QStringLiteral("new"));
    }

    void showDelayedRestartsItsWait() {
        TShowCounter shows;
        Form2->installEventFilter(&shows);
        QVERIFY(!Form2->isVisible());
        Form2->ShowDelayed(1000);
        QTest::qWait(300);
        Form2->ShowDelayed(1000);
        QVERIFY(Form2->TimerShow->remainingTime() > 900); // the wait began again
        QVERIFY(!Form2->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(Form2->isVisible(), 5000);
        QVERIFY(!Form2->TimerShow->isActive());
        QTest::qWait(50);
        QCOMPARE(shows.count, 1);
    }

    void ownedByTheMainWindow() {
        QVERIFY(Form2->windowHandle());
        QCOMPARE(Form2->windowHandle()->transientParent(), Form1->windowHandle());
    }

    // Which message drains the buffer decides where line breaks fall, so the check looks at the
    // text without them: every entry, whole, each thread's in its order.
    void manyThreadsLoseNothingAndKeepOrder() {
        constexpr int threads = 8;
        constexpr int appends = 3000;
        std::atomic<int> running{threads};
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([t, &running] {
                for (int i = 0; i < appends; ++i) {
                    const std::string entry = std::to_string(t) + ":" + std::to_string(i) + ";";
                    if (i % 3 == 0)
                        Form2->AddLine(entry);
                    else
                        Form2->AddText(entry);
                }
                --running;
            });
        while (running > 0)
            QApplication::processEvents();
        for (std::thread& worker : workers)
            worker.join();

        qsizetype expectedBytes = 0;
        for (int t = 0; t < threads; ++t)
            for (int i = 0; i < appends; ++i)
                expectedBytes += QString::number(t).size() + QString::number(i).size() + 2;
        // A large backlog is moved in slices, one message each: wait for the last one.
        const auto memoText = [] { return Form2->Memo1->toPlainText().remove(QLatin1Char('\n')); };
        QTRY_VERIFY_WITH_TIMEOUT(memoText().size() >= expectedBytes, 10000);
        QTest::qWait(20);
        const QString text = memoText();
        QCOMPARE(text.size(), expectedBytes);

        std::vector<int> next(threads, 0);
        for (const QString& entry : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList parts = entry.split(QLatin1Char(':'));
            QCOMPARE(parts.size(), 2);
            const int t = parts[0].toInt();
            QCOMPARE(parts[1].toInt(), next[t]);
            ++next[t];
        }
        for (int t = 0; t < threads; ++t)
            QCOMPARE(next[t], appends);
    }
};

KORVEX_QTEST_MAIN(LogWindowTest)
#include "LogWindowTest.moc"
