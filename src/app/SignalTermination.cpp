/*
 * Carries termination signals from an async handler to the GUI thread through a pipe. The
 * constructor makes a non-blocking pipe, publishes its ends in atomics the handler reads, watches
 * the read end with a QSocketNotifier and installs the handler for each signal not already
 * ignored. The handler sets a flag, counts and writes one byte; Drain empties the pipe and calls
 * onSignal. The destructor restores only the handlers it installed, then closes the pipe. If the
 * pipe cannot be made, no handler is installed and the descriptors stay -1.
 */
#include "app/SignalTermination.h"

#include "app/KorvexUnit1.h"
#include "app/Termination.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> TerminationSignals = {SIGTERM, SIGINT, SIGHUP};

std::atomic<int> SignalPipeWriteEnd{-1};
std::atomic<int> SignalPipeReadEnd{-1};
std::atomic<bool> Signalled{false};
std::atomic<int> SignalCount{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the handler may touch only lock-free atomics");

extern "C" void WriteSignalToPipe(int signal) {
    // write may change errno, which the interrupted code would otherwise see altered.
    const int savedErrno = errno;
    Signalled = true;
    SignalCount.fetch_add(1);
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a wake-up, so a lost byte loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(SignalPipeWriteEnd, &number, 1);
    errno = savedErrno;
}

} // namespace

TTerminationSignals::TTerminationSignals(std::function<void()> onSignal)
    : onSignal_(std::move(onSignal)) {
    // Non-blocking, so a full pipe makes the handler's write fail instead of hang, and Drain's
    // loop ends when the pipe is empty.
    if (::pipe2(pipe_.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        pipe_ = {-1, -1};
        return;
    }
    Signalled = false;
    SignalCount = 0;
    // Published before any handler is installed, so a signal right after installation finds the
    // write end.
    SignalPipeWriteEnd = pipe_[1];
    SignalPipeReadEnd = pipe_[0];
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TTerminationSignals::Drain);
    for (size_t i = 0; i < TerminationSignals.size(); ++i) {
        if (::sigaction(TerminationSignals[i], nullptr, &previous_[i]) != 0 ||
            previous_[i].sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = WriteSignalToPipe;
        sigemptyset(&action.sa_mask);
        // Interrupted system calls resume instead of failing with EINTR.
        action.sa_flags = SA_RESTART;
        installed_[i] = ::sigaction(TerminationSignals[i], &action, nullptr) == 0;
    }
}

TTerminationSignals::~TTerminationSignals() {
    for (size_t i = 0; i < TerminationSignals.size(); ++i) {
        if (installed_[i]) {
            ::sigaction(TerminationSignals[i], &previous_[i], nullptr);
        }
    }
    SignalPipeWriteEnd = -1;
    SignalPipeReadEnd = -1;
    for (int& end : pipe_) {
        if (end >= 0) {
            ::close(end);
        }
        end = -1;
    }
}

void TTerminationSignals::Drain() {
    unsigned char numbers[16];
    bool received = false;
    // Reads up to 16 bytes at a time until empty: three queued signals give one onSignal call.
    while (::read(pipe_[0], numbers, sizeof numbers) > 0) {
        received = true;
    }
    if (received && onSignal_) {
        onSignal_();
    }
}

bool TerminationSignalled() {
    return Signalled;
}

int TerminationSignalCount() {
    return SignalCount;
}

int TerminationSignalDescriptor() {
    return SignalPipeReadEnd;
}

void TerminateOnSignal() {
    if (Form1 != nullptr) {
        Form1->TerminateOnSignal();
    } else {
        RequestTermination();
    }
}
