#include "app/FileManagerService.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>

namespace {

const QString Service = QStringLiteral("org.freedesktop.FileManager1");
const QString Path = QStringLiteral("/org/freedesktop/FileManager1");

// A file manager that the bus starts on demand needs a moment; one that does not answer by then
// has the request all the same, but the program does not wait for it any longer.
constexpr int AnswerTimeoutMs = 5000;

// No such service, or one that the bus knows but cannot start.
bool NotOffered(const QDBusError& error) {
    if (error.name().startsWith(QStringLiteral("org.freedesktop.DBus.Error.Spawn.")))
        return true;
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
    case QDBusError::Disconnected:
        return true;
    default:
        return false;
    }
}

} // namespace

TShowItemsResult ShowItemsInFileManager(const QStringList& uris) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return TShowItemsResult::NotOffered;
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Service, QStringLiteral("ShowItems"));
    call << uris << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, AnswerTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return TShowItemsResult::Shown;
    return NotOffered(QDBusError(reply)) ? TShowItemsResult::NotOffered : TShowItemsResult::Failed;
}
