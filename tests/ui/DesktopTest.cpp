/*
 * Checks desktop integration: a taskbar's progress goes out as launcher-entry Update signals that
 * a second bus connection overhears, a taskbar given a dead bus keeps its value but sends nothing,
 * and style sheets are applied by name while unknown or empty names are refused.
 */
#include "KorvexTestMain.h"
#include "ui/StyleManager.h"
#include "ui/Taskbar.h"

#include <QApplication>
#include <QDBusConnection>
#include <QTest>
#include <QVariantMap>

// Listens on the bus, on a connection of its own, for what a dock would receive.
class TLauncherListener : public QObject {
    Q_OBJECT
public:
    explicit TLauncherListener(const QDBusConnection& bus) : bus_(bus) {
        // Empty service and path match an Update signal from any sender and object path; the
        // slot's string and map arguments match the signal's.
        bus_.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                     QStringLiteral("Update"), this, SLOT(update(QString, QVariantMap)));
    }

    // Both lists grow together, one entry per received signal, so apps[i] and updates[i] come from
    // the same signal.
    QStringList apps;
    QList<QVariantMap> updates;

public slots:
    void update(const QString& app, const QVariantMap& properties) {
        apps << app;
        updates << properties;
    }

private:
    QDBusConnection bus_;
};

class DesktopTest : public QObject {
    Q_OBJECT
private slots:
    void taskbarProgressReachesTheLauncherEntry() {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "runs on a private session bus");
        TLauncherListener listener(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("dock")));
        TTaskbar taskbar;
        taskbar.SetProgressMaxValue(100);
        // Nothing is shown while the state is none.
        taskbar.SetProgressValue(0);
        taskbar.SetProgressState(TTaskBarProgressState::Normal);
        taskbar.SetProgressValue(40);
        taskbar.SetProgressValue(40);
        taskbar.SetProgressState(TTaskBarProgressState::None);
        // Signals arrive through the event loop, so the count is polled. Three are expected: state
        // Normal (progress 0, visible), then 40 of a maximum of 100, which gives 0.4, then state
        // None (not visible). The value set while the state is None and the repeated 40 add none.
        QTRY_COMPARE(listener.updates.size(), 3);
        QCOMPARE(listener.apps.value(0), QStringLiteral("application://korvex.desktop"));
        QCOMPARE(listener.updates[0].value(QStringLiteral("progress")).toDouble(), 0.0);
        QCOMPARE(listener.updates[0].value(QStringLiteral("progress-visible")).toBool(), true);
        QCOMPARE(listener.updates[1].value(QStringLiteral("progress")).toDouble(), 0.4);
        QCOMPARE(listener.updates[2].value(QStringLiteral("progress-visible")).toBool(), false);
        // Waiting again shows that no late fourth update follows.
        QTest::qWait(100);
        QCOMPARE(listener.updates.size(), 3);
    }

    void taskbarWithoutABusDoesNothing() {
        TLauncherListener listener(QDBusConnection::sessionBus());
        const QDBusConnection none = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/korvex-bus"), QStringLiteral("none"));
        // The bus path does not exist, so this connection never opens.
        QVERIFY(!none.isConnected());
        TTaskbar taskbar(nullptr, none);
        taskbar.SetProgressState(TTaskBarProgressState::Normal);
        taskbar.SetProgressValue(50);
        QCOMPARE(taskbar.ProgressValue(), 50);
        QTest::qWait(100);
        // The listener on the session bus hears nothing from a taskbar bound to the dead
        // connection.
        QCOMPARE(listener.updates.size(), 0);
    }

    void styleSheetIsLoadedByName() {
        QVERIFY(TStyleManager::TrySetStyle(QStringLiteral("Probe Slate"), false));
        // The sheet applied for Probe Slate carries this marker, which is checked again after the
        // failed attempts.
        QVERIFY(qApp->styleSheet().contains(QStringLiteral("#c9d3e0")));
        QVERIFY(!TStyleManager::TrySetStyle(QStringLiteral("No Such Style"), false));
        QVERIFY(!TStyleManager::TrySetStyle(QString(), false));
        // A missing style leaves the applied one alone.
        QVERIFY(qApp->styleSheet().contains(QStringLiteral("#c9d3e0")));
    }
};

KORVEX_QTEST_MAIN(DesktopTest)
#include "DesktopTest.moc"
