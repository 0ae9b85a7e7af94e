// The power items follow logind's answers, and the power requests reach it, on a private bus
// with a fake logind.
#include "app/PowerManagement.h"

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
        QCOMPARE(logind_.readLine(), QByteArray("ready\n"));
    }

    void theAnswersDecideWhatIsAllowed() {
        const auto allowed = QueryPowerAbilities();
        QVERIFY(allowed.has_value());
        QVERIFY(!allowed->Hibernate);
        QVERIFY(allowed->Suspend);
    }

    // logind may ask the user to authorise only once the program holds the shutdown privilege.
    void theRequestsReachLogindWithThePrivilegeAsInteractiveFlag() {
        RequestPower(TPowerRequest::Suspend);
        QCOMPARE(Requests(1), QStringList{QStringLiteral("Suspend false")});
        EnableShutdownPrivilege();
        RequestPower(TPowerRequest::Hibernate);
        RequestPower(TPowerRequest::Suspend);
        RequestPower(TPowerRequest::PowerOff);
        QCOMPARE(Requests(3),
                 (QStringList{QStringLiteral("Hibernate true"), QStringLiteral("Suspend true"),
                              QStringLiteral("PowerOff true")}));
    }

    void cleanupTestCase() {
        logind_.kill();
        logind_.waitForFinished();
        bus_.kill();
        bus_.waitForFinished();
    }

private:
    // The next `count` lines the fake logind printed.
    QStringList Requests(int count) {
        QStringList lines;
        while (lines.size() < count && (logind_.canReadLine() || logind_.waitForReadyRead(5000))) {
            while (logind_.canReadLine())
                lines << QString::fromUtf8(logind_.readLine().trimmed());
        }
        return lines;
    }

    QProcess bus_;
    QProcess logind_;
};

QTEST_GUILESS_MAIN(PowerManagementTest)
#include "PowerManagementTest.moc"
