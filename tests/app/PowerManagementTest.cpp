// The power items follow logind's answers, read from a fake logind on a private bus.
#include "PowerManagement.h"

#include <QProcess>
#include <QTest>

class PowerManagementTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        bus_.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address")});
        QVERIFY(bus_.waitForReadyRead(10000));
        const QByteArray address = bus_.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        // The program asks the system bus; here that is the private one.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
        logind_.start(QStringLiteral(FAKE_LOGIND),
                      {QStringLiteral("na"), QStringLiteral("challenge")});
        QVERIFY(logind_.waitForReadyRead(10000));
    }

    void theAnswersDecideWhatIsAllowed() {
        const auto allowed = QueryPowerAbilities();
        QVERIFY(allowed.has_value());
        QVERIFY(!allowed->Hibernate);
        QVERIFY(allowed->Suspend);
    }

    void cleanupTestCase() {
        logind_.kill();
        logind_.waitForFinished();
        bus_.kill();
        bus_.waitForFinished();
    }

private:
    QProcess bus_;
    QProcess logind_;
};

QTEST_GUILESS_MAIN(PowerManagementTest)
#include "PowerManagementTest.moc"
