#pragma once

#include <QObject>

#include <array>
#include <csignal>
#include <functional>

class QSocketNotifier;

// SIGTERM (logout, kill), SIGINT (Ctrl+C in the starting terminal) and SIGHUP (that terminal
// closed) reach the GUI thread as a call of onSignal from the message loop. The handler itself
// only writes the signal's number into a pipe: nothing else is safe inside a handler. A signal
// that was ignored when the program started (nohup, a background job) stays ignored.
class TTerminationSignals : public QObject {
public:
    explicit TTerminationSignals(std::function<void()> onSignal);
    // Puts the former handlers back.
    ~TTerminationSignals() override;
    TTerminationSignals(const TTerminationSignals&) = delete;
    TTerminationSignals& operator=(const TTerminationSignals&) = delete;

private:
    void Drain();

    std::function<void()> onSignal_;
    std::array<int, 2> pipe_{-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    std::array<struct sigaction, 3> previous_{};
    std::array<bool, 3> installed_{};
};

// Whether such a signal has come since the handlers were installed; any thread may ask.
bool TerminationSignalled();
// How many such signals have come since the handlers were installed; any thread may ask.
int TerminationSignalCount();
// A descriptor that is readable from a signal's arrival until the message loop has taken it; -1
// without the handlers. A wait of the GUI thread, which keeps the loop from running, watches it
// beside its child (after TerminationSignalled, for a signal that the loop took before).
int TerminationSignalDescriptor();

// What the program does on such a signal: the main window stops its batch and the program ends
// as a termination without closing; before the main window exists, the program just ends.
void TerminateOnSignal();
