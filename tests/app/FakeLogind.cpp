// A stand-in for logind on a private bus, until it is killed: answers CanHibernate and
// CanSuspend with the texts given as its first two arguments, and prints each power request it
// receives as one line on standard output ("PowerOff true": the method and its interactive
// flag). With "refuse" as the third argument it turns every power request down.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QObject>
#include <QString>

#include <cstdio>

class FakeManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    FakeManager(QString hibernate, QString suspend, bool refuse)
        : hibernate_(std::move(hibernate)), suspend_(std::move(suspend)), refuse_(refuse) {}

public slots:
    QString CanHibernate() { return hibernate_; }
    QString CanSuspend() { return suspend_; }
    void PowerOff(bool interactive) { record("PowerOff", interactive); }
    void Hibernate(bool interactive) { record("Hibernate", interactive); }
    void Suspend(bool interactive) { record("Suspend", interactive); }

private:
    void record(const char* method, bool interactive) {
        std::printf("%s %s\n", method, interactive ? "true" : "false");
        std::fflush(stdout);
        if (refuse_) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Not allowed here"));
        }
    }

    QString hibernate_;
    QString suspend_;
    bool refuse_;
};

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 3 && argc != 4) {
        return 2;
    }
    QDBusConnection bus = QDBusConnection::systemBus();
    FakeManager manager(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                        argc == 4 && QByteArray(argv[3]) == "refuse");
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.login1"))) {
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    return application.exec();
}

#include "FakeLogind.moc"
