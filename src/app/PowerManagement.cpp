#include "PowerManagement.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

namespace {

// logind answers "yes", "no", "challenge" (allowed after authorisation) or "na".
std::optional<bool> Allowed(QDBusInterface& manager, const char* method) {
    const QDBusReply<QString> reply = manager.call(QString::fromLatin1(method));
    if (!reply.isValid()) {
        return std::nullopt;
    }
    return reply.value() == QStringLiteral("yes") || reply.value() == QStringLiteral("challenge");
}

} // namespace

std::optional<TPowerAbilities> QueryPowerAbilities() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        return std::nullopt;
    }
    QDBusInterface manager(QStringLiteral("org.freedesktop.login1"),
                           QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"), bus);
    manager.setTimeout(2000);
    if (!manager.isValid()) {
        return std::nullopt;
    }
    const auto hibernate = Allowed(manager, "CanHibernate");
    const auto suspend = Allowed(manager, "CanSuspend");
    if (!hibernate || !suspend) {
        return std::nullopt;
    }
    return TPowerAbilities{*hibernate, *suspend};
}
