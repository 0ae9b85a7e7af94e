#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

enum class TTaskBarProgressState { None, Indeterminate, Normal, Error, Paused };

// Progress on the program's launcher entry: every change is published as the launcher-entry
// D-Bus signal for the desktop file korvex.desktop, which docks show on the program's icon.
// Without a session bus it does nothing.
class TTaskbar : public QObject {
    Q_OBJECT
public:
    explicit TTaskbar(QObject* parent = nullptr,
                      const QDBusConnection& bus = QDBusConnection::sessionBus());

    int ProgressMaxValue() const { return maxValue_; }
    void SetProgressMaxValue(int value);
    int ProgressValue() const { return value_; }
    void SetProgressValue(int value);
    TTaskBarProgressState ProgressState() const { return state_; }
    void SetProgressState(TTaskBarProgressState state);

    static constexpr const char* DesktopFile = "korvex.desktop";

private:
    void publish();

    QDBusConnection bus_;
    int maxValue_ = 100;
    int value_ = 0;
    TTaskBarProgressState state_ = TTaskBarProgressState::None;
    // What the dock last heard, so that a repeated value sends nothing.
    double sentProgress_ = -1;
    bool sentVisible_ = false;
};
