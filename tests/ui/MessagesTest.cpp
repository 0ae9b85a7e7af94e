/*
 * Tests Windows-style messages carried over Qt. PostMessage and SendMessage from worker threads
 * reach a form's Dispatch on the GUI thread: posts arrive in order, and sends return the handler's
 * result. A send made on the GUI thread runs at once. TProbeForm records what its Dispatch
 * receives and passes everything else to TFormBase. Wheel turns pack into a message that plain
 * widgets also scroll on, RunOnGuiThread answers for any widget, and window moves and file drops
 * come in as WM_MOVING and WM_DROPFILES.
 */
#include "ui/Messages.h"
#include "KorvexTestMain.h"
#include "ui/FormBase.h"
#include "ui/GuiThread.h"

#include <QListWidget>
#include <QMainWindow>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Private message numbers above WM_USER. WM_UNROUTED has no case below and falls through to
// TFormBase.
constexpr UINT WM_NUMBERED = WM_USER + 1;
constexpr UINT WM_ASK = WM_USER + 2;
constexpr UINT WM_UNROUTED = WM_USER + 3;

class TProbeForm : public TFormBase<QMainWindow> {
public:
    void Dispatch(TMessage& message) override {
        switch (message.Msg) {
        case WM_NUMBERED:
            received.push_back(static_cast<int>(message.WParam));
            // Turns false for good once any numbered message is handled off the form's thread.
            onGuiThread = onGuiThread && QThread::currentThread() == thread();
            break;
        case WM_ASK:
            // The result is wParam times two plus lParam: 20 and 2 give 42, and 5 and 1 give 11.
            message.Result = static_cast<LRESULT>(message.WParam * 2 + message.LParam);
            asked += 1;
            break;
        case WM_MOVING:
            moves.append(*UnpackMoving(message));
            break;
        case WM_DROPFILES:
            // Each index below the count yields one dropped path, in drop order.
            for (UINT i = 0; i < DragQueryFileCount(UnpackDropFiles(message)); ++i)
                dropped.append(DragQueryFile(UnpackDropFiles(message), i));
            break;
        default:
            TFormBase::Dispatch(message);
        }
    }

    std::vector<int> received;
    bool onGuiThread = true;
    int asked = 0;
    QStringList dropped;
    QList<QRect> moves;
};

} // namespace

class MessagesTest : public QObject {
    Q_OBJECT
private slots:
    void postedFromWorkerArriveInOrderOnGuiThread() {
        TProbeForm form;
        constexpr int count = 10000;
        std::thread worker([&] {
            for (int i = 0; i < count; ++i)
                QVERIFY(PostMessage(&form, WM_NUMBERED, static_cast<WPARAM>(i), 0));
        });
        // Every post is queued before the GUI thread runs any events. QTRY_COMPARE then spins the
        // loop until all ten thousand are dispatched, and their order is checked one by one.
        worker.join();
        QTRY_COMPARE(form.received.size(), size_t(count));
        for (int i = 0; i < count; ++i)
            QCOMPARE(form.received[static_cast<size_t>(i)], i);
        QVERIFY(form.onGuiThread);
    }

    void sentFromWorkerReturnsHandlersResult() {
        TProbeForm form;
        std::atomic<LRESULT> result{-1};
        std::atomic<bool> done{false};
        std::thread worker([&] {
            PostMessage(&form, WM_NUMBERED, 7, 0);
            result = SendMessage(&form, WM_ASK, 20, 2);
            done = true;
        });
        // The worker's send is handled on the GUI thread while QTRY_VERIFY runs the event loop, so
        // the worker is joined only once it reports done.
        QTRY_VERIFY(done.load());
        worker.join();
        QCOMPARE(result.load(), LRESULT(42));
        // The message posted before the send was handled before it.
        QCOMPARE(form.received, std::vector<int>{7});
    }

    void sentOnGuiThreadRunsAtOnce() {
        TProbeForm form;
        // On the GUI thread the handler runs inside the call, so asked is already 1 without
        // running any events.
        QCOMPARE(SendMessage(&form, WM_ASK, 5, 1), LRESULT(11));
        QCOMPARE(form.asked, 1);
        // A message that no case routes answers 0.
        QCOMPARE(SendMessage(&form, WM_UNROUTED, 1, 1), LRESULT(0));
    }

    void sendToWindowDestroyedBeforeHandlingReturnsZero() {
        auto* form = new TProbeForm;
        std::atomic<LRESULT> result{-1};
        std::thread worker([&] { result = SendMessage(form, WM_ASK, 20, 2); });
        // Give the worker time to queue its message, then destroy the window unhandled.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // This thread never runs its event loop, so the queued send is still unhandled when the
        // form goes, and the worker then gets 0.
        delete form;
        worker.join();
        QCOMPARE(result.load(), LRESULT(0));
    }

    void nullWindowIsRefused() {
        QVERIFY(!PostMessage(nullptr, WM_NUMBERED, 0, 0));
        QCOMPARE(SendMessage(nullptr, WM_ASK, 1, 1), LRESULT(0));
    }

    void wheelMessageScrollsPlainWidget() {
        QListWidget list;
        for (int i = 0; i < 200; ++i)
            list.addItem(QString::number(i));
        list.resize(200, 100);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QPoint global = list.mapToGlobal(QPoint(50, 50));
        QCOMPARE(list.verticalScrollBar()->value(), 0);
        // -120 is one notch turned down at a global point inside the list, and it must scroll the
        // list away from the top.
        QVERIFY(PostMessage(&list, PackMouseWheel({-120, 0, global.x(), global.y()})));
        QTRY_VERIFY(list.verticalScrollBar()->value() > 0);
    }

    void wheelMessageSentFromWorkerReachesPlainWidget() {
        QListWidget list;
        for (int i = 0; i < 200; ++i)
            list.addItem(QString::number(i));
        list.resize(200, 100);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QPoint global = list.mapToGlobal(QPoint(50, 50));
        std::atomic<bool> done{false};
        std::thread worker([&] {
            // A plain QListWidget, not a TFormBase, still scrolls on a wheel sent from another
            // thread.
            SendMessage(&list, PackMouseWheel({-240, 0, global.x(), global.y()}));
            done = true;
        });
        QTRY_VERIFY(done.load());
        worker.join();
        QVERIFY(list.verticalScrollBar()->value() > 0);
    }

    // A turn's words are signed: a turn down and a position left of or above the screen's origin
    // come back as they went, and what does not fit in a word is cut to it.
    void wheelParametersComeBackAsPacked_data() {
        QTest::addColumn<int>("delta");
        QTest::addColumn<unsigned>("keys");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QPoint>("unpacked");
        QTest::newRow("turn down, keys")
            << -120 << (MK_SHIFT | MK_LBUTTON) << QPoint(300, 200) << QPoint(300, 200);
        QTest::newRow("left of and above the origin")
            << 240 << 0u << QPoint(-15, -4000) << QPoint(-15, -4000);
        // 65543 keeps its low 16 bits, which give 7, and 32768 read as a signed word is -32768.
        QTest::newRow("beyond a word")
            << 120 << 0u << QPoint(65536 + 7, 32768) << QPoint(7, -32768);
    }
    // Each row goes out through PackMouseWheel and back through UnpackMouseWheel; delta and keys
    // must come back unchanged.
    void wheelParametersComeBackAsPacked() {
        QFETCH(int, delta);
        QFETCH(unsigned, keys);
        QFETCH(QPoint, position);
        QFETCH(QPoint, unpacked);
        const TMouseWheel turn =
            UnpackMouseWheel(PackMouseWheel({delta, keys, position.x(), position.y()}));
        QCOMPARE(turn.Delta, delta);
        QCOMPARE(turn.Keys, keys);
        QCOMPARE(QPoint(turn.X, turn.Y), unpacked);
    }

    // The blocking call onto the GUI thread, from a worker, to a form whose own table does not
    // route it and to a plain widget: both run it there and give its result back.
    void aCallOntoTheGuiThreadIsAnsweredByAnyWindow() {
        TProbeForm form;
        QWidget plain;
        std::atomic<int> fromForm{0};
        std::atomic<int> fromPlain{0};
        std::atomic<bool> done{false};
        std::thread worker([&] {
            fromForm = RunOnGuiThread(
                &form, [&form] { return QThread::currentThread() == form.thread() ? 41 : -1; });
            fromPlain = RunOnGuiThread(
                &plain, [&plain] { return QThread::currentThread() == plain.thread() ? 42 : -1; });
            done = true;
        });
        QTRY_VERIFY(done.load());
        worker.join();
        QCOMPARE(fromForm.load(), 41);
        QCOMPARE(fromPlain.load(), 42);
    }

    void moveBecomesMovingMessageWithTheNewFrame() {
        TProbeForm form;
        form.resize(200, 200);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Drops the moves recorded while showing, so only the move below is checked.
        form.moves.clear();
        form.move(120, 80);
        QTRY_VERIFY(!form.moves.isEmpty());
        // The reported rect is the whole frame geometry, with its top left where the window was
        // moved.
        QCOMPARE(form.moves.last(), form.frameGeometry());
        QCOMPARE(form.moves.last().topLeft(), QPoint(120, 80));
    }

    void droppedFilesBecomeDropMessage() {
        TProbeForm form;
        DragAcceptFiles(&form, true);
        form.resize(200, 200);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a b.mkv")),
                      QUrl(QStringLiteral("https://example.invalid/x")),
                      QUrl::fromLocalFile(QStringLiteral("/tmp/c.mp4"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &drop);
        // Only local files come through, in order and with their spaces kept; the https URL is
        // left out.
        QCOMPARE(form.dropped,
                 QStringList({QStringLiteral("/tmp/a b.mkv"), QStringLiteral("/tmp/c.mp4")}));
    }
};

KORVEX_QTEST_MAIN(MessagesTest)
#include "MessagesTest.moc"
