/*
 * Keeps the last progress maximum, value and state, and publishes them as an Update signal on a
 * launcher entry over D-Bus. Each setter stores its field and then calls publish. publish sends
 * only when the visible flag differs from what was last sent, or, while visible, when the fraction
 * differs.
 */
#include "ui/Taskbar.h"

#include <QDBusMessage>
#include <QVariantMap>

#include <algorithm>

namespace {

const QString EntryPath = QStringLiteral("/com/canonical/unity/launcherentry/korvex");
const QString EntryInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");

} // namespace

TTaskbar::TTaskbar(QObject* parent, const QDBusConnection& bus) : QObject(parent), bus_(bus) {}

void TTaskbar::SetProgressMaxValue(int value) {
    maxValue_ = value;
    publish();
}

void TTaskbar::SetProgressValue(int value) {
    value_ = value;
    publish();
}

void TTaskbar::SetProgressState(TTaskBarProgressState state) {
    state_ = state;
    publish();
}

void TTaskbar::publish() {
    if (!bus_.isConnected())
        return;
    const bool visible = state_ != TTaskBarProgressState::None;
    const double progress =
        maxValue_ > 0 ? std::clamp(static_cast<double>(value_) / maxValue_, 0.0, 1.0) : 0.0;
    if (visible == sentVisible_ && (!visible || progress == sentProgress_))
        return;
    sentVisible_ = visible;
    sentProgress_ = progress;
    QDBusMessage signal =
        QDBusMessage::createSignal(EntryPath, EntryInterface, QStringLiteral("Update"));
    QVariantMap properties;
    properties.insert(QStringLiteral("progress"), progress);
    properties.insert(QStringLiteral("progress-visible"), visible);
    signal << QStringLiteral("application://") + QString::fromLatin1(DesktopFile) << properties;
    bus_.send(signal);
}
