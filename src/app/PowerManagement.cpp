/*
 * Asks logind on the system D-Bus which power actions it allows, and sends it power requests.
 * QueryPowerAbilities and RequestPower each open the system bus afresh. The only state they share
 * is the flag set by EnableShutdownPrivilege, which every later request carries as its argument.
 */
#include "app/PowerManagement.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>

#include <atomic>

namespace {

const QString Login1Service = QStringLiteral("org.freedesktop.login1");
const QString Login1Path = QStringLiteral("/org/freedesktop/login1");
const QString Login1Manager = QStringLiteral("org.freedesktop.login1.Manager");

// Atomic, so it can be set on one thread and read by a request on another; it stays false until
// EnableShutdownPrivilege is called.
std::atomic<bool> ShutdownPrivilege{false};

// logind answers "yes", "no", "challenge" (allowed after authorisation) or "na".
std::optional<bool> Allowed(QDBusInterface& manager, const char* method) {
    // An error reply, or a call that outlasts the interface's timeout, leaves the reply invalid;
    // that is reported as no answer rather than as a refusal.
    const QDBusReply<QString> reply = manager.call(QString::fromLatin1(method));
    if (!reply.isValid()) {
        return std::nullopt;
    }
    return reply.value() == QStringLiteral("yes") || reply.value() == QStringLiteral("challenge");
}

QString MethodOf(TPowerRequest request) {
    switch (request) {
    case TPowerRequest::PowerOff:
        return QStringLiteral("PowerOff");
    case TPowerRequest::Hibernate:
        return QStringLiteral("Hibernate");
    case TPowerRequest::Suspend:
        return QStringLiteral("Suspend");
    }
    return {};
}

} // namespace

std::optional<TPowerAbilities> QueryPowerAbilities() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        return std::nullopt;
    }
    QDBusInterface manager(Login1Service, Login1Path, Login1Manager, bus);
    // Each of the two queries below waits at most two seconds for logind.
    manager.setTimeout(2000);
    if (!manager.isValid()) {
        return std::nullopt;
    }
    const auto hibernate = Allowed(manager, "CanHibernate");
    const auto suspend = Allowed(manager, "CanSuspend");
    // If either query fails, the whole answer is unknown rather than half-known.
    if (!hibernate || !suspend) {
        return std::nullopt;
    }
    return TPowerAbilities{*hibernate, *suspend};
}

void EnableShutdownPrivilege() {
    ShutdownPrivilege = true;
}

void RequestPower(TPowerRequest request) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(Login1Service, Login1Path, Login1Manager, MethodOf(request));
    // The argument is logind's "interactive": whether it may ask the user to authorise.
    call << bool(ShutdownPrivilege);
    if (request == TPowerRequest::PowerOff) {
        bus.call(call, QDBus::Block);
    } else {
        bus.asyncCall(call);
    }
}
