// A stand-in for logind on a private bus: answers CanHibernate and CanSuspend with the texts
// given as its two arguments, until it is killed.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <cstdio>

class FakeManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    FakeManager(QString hibernate, QString suspend)
        : hibernate_(std::move(hibernate)), suspend_(std::move(suspend)) {}

public slots:
    QString CanHibernate() { return hibernate_; }
    QString CanSuspend() { return suspend_; }

private:
    QString hibernate_;
    QString suspend_;
};

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        return 2;
    }
    QDBusConnection bus = QDBusConnection::systemBus();
    FakeManager manager(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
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
