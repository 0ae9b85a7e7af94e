// A stand-in for the desktop's file manager on the session bus: every ShowItems call appends its
// URIs as one record (RecordedCalls.h) to the file named as its one argument, until it is killed.
#include "RecordedCalls.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>
#include <QStringList>

#include <cstdio>
#include <fstream>

class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    explicit FakeFileManager(std::string record) : record_(std::move(record)) {}

public slots:
    void ShowItems(const QStringList& uris, const QString&) {
        std::vector<std::string> fields;
        for (const QString& uri : uris)
            fields.push_back(uri.toStdString());
        std::ofstream(record_, std::ios::app | std::ios::binary) << testsupport::RecordLine(fields);
    }

private:
    std::string record_;
};

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakeFileManager manager(argv[1]);
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.FileManager1")))
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    return application.exec();
}

#include "FakeFileManager.moc"
