#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

class QObject;
class QRect;
struct TDropFiles;

// Window messages as the forms exchange them: a number with two parameters, posted or sent to a
// window and routed by that window's Dispatch on the GUI thread.
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

inline constexpr UINT WM_USER = 0x0400;

// Queues the message for the window's thread and returns at once; messages posted by one thread
// to one window arrive in the order posted. False for a null window.
bool PostMessage(QObject* window, UINT msg, WPARAM wParam, LPARAM lParam);
bool PostMessage(QObject* window, const TMessage& message);

// Runs the window's handling of the message and returns its result. On the window's own thread
// the handler runs at once; from another thread the message is queued behind the ones posted
// before it and the caller waits until the window's thread has handled it. 0 for a null window,
// and 0 when the window is destroyed before it handled the message.
LRESULT SendMessage(QObject* window, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(QObject* window, const TMessage& message);

// What a window does with a message its own table does not route (the inherited dispatch).
// WM_MOUSEWHEEL becomes a wheel turn delivered to a widget, WM_RUN_ON_GUI_THREAD runs its call;
// everything else is ignored.
void DefaultDispatch(QObject* window, TMessage& message);

// Every message of the program, each with its number and the functions that pack its parameters
// into a message and unpack them again; neither a sender nor a handler nor a test touches wParam
// or lParam itself. First the system's messages that the component layer makes or handles.

// WM_MOUSEWHEEL: wParam holds the turn in its high word and the key state in its low word;
// lParam the pointer's screen position, y in the high word and x in the low word. Each word is
// a signed 16-bit value, so a turn or a position that does not fit is cut to 16 bits.
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;

// Key state bits of WM_MOUSEWHEEL's low word.
inline constexpr unsigned MK_LBUTTON = 0x0001;
inline constexpr unsigned MK_RBUTTON = 0x0002;
inline constexpr unsigned MK_SHIFT = 0x0004;
inline constexpr unsigned MK_CONTROL = 0x0008;
inline constexpr unsigned MK_MBUTTON = 0x0010;

struct TMouseWheel {
    int Delta = 0;
    unsigned Keys = 0;
    int X = 0;
    int Y = 0;
};

inline TMessage PackMouseWheel(const TMouseWheel& wheel) {
    const auto word = [](unsigned value) { return static_cast<std::uint16_t>(value & 0xFFFF); };
    const WPARAM wParam =
        (static_cast<WPARAM>(word(static_cast<unsigned>(wheel.Delta))) << 16) | word(wheel.Keys);
    const auto lParam = static_cast<LPARAM>(
        (static_cast<std::uint32_t>(word(static_cast<unsigned>(wheel.Y))) << 16) |
        word(static_cast<unsigned>(wheel.X)));
    return {WM_MOUSEWHEEL, wParam, lParam, 0};
}

inline TMouseWheel UnpackMouseWheel(const TMessage& message) {
    const auto high = [](std::uintptr_t value) {
        return static_cast<std::int16_t>((value >> 16) & 0xFFFF);
    };
    const auto low = [](std::uintptr_t value) { return static_cast<std::int16_t>(value & 0xFFFF); };
    const auto lParam = static_cast<std::uintptr_t>(message.LParam);
    return {high(message.WParam), static_cast<unsigned>(message.WParam & 0xFFFF), low(lParam),
            high(lParam)};
}

// WM_MOVING: lParam points to the window's new frame rectangle while the message is handled.
inline constexpr UINT WM_MOVING = 0x0216;

inline TMessage PackMoving(const QRect* frame) {
    return {WM_MOVING, 0, reinterpret_cast<LPARAM>(frame), 0};
}

inline const QRect* UnpackMoving(const TMessage& message) {
    return reinterpret_cast<const QRect*>(message.LParam);
}

// A move or resize by the user begins and ends; neither carries parameters.
inline constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
inline constexpr UINT WM_EXITSIZEMOVE = 0x0232;

// WM_DROPFILES: wParam is the drop handle, which points to the dropped files' record while the
// message is handled (FormBase.h reads it).
inline constexpr UINT WM_DROPFILES = 0x0233;

using HDROP = const TDropFiles*;

inline TMessage PackDropFiles(HDROP drop) {
    return {WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0, 0};
}

inline HDROP UnpackDropFiles(const TMessage& message) {
    return reinterpret_cast<HDROP>(message.WParam);
}

// WM_RUN_ON_GUI_THREAD: the blocking call onto the GUI thread (GuiThread.h). wParam points to
// the call, which lives until the sender has its answer; any window answers it.
inline constexpr UINT WM_RUN_ON_GUI_THREAD = WM_USER + 100;

inline TMessage PackRunOnGuiThread(const std::function<void()>* call) {
    return {WM_RUN_ON_GUI_THREAD, reinterpret_cast<WPARAM>(call), 0, 0};
}

inline const std::function<void()>* UnpackRunOnGuiThread(const TMessage& message) {
    return reinterpret_cast<const std::function<void()>*>(message.WParam);
}

// The program's own window messages: the main window's, by which the batch worker reaches the
// GUI thread, and the log window's. The numbers are each window's own: the log window uses the
// main window's first two for messages of its own.

// The main window.
inline constexpr UINT WM_START_OR_QUIT = WM_USER + 1;
inline constexpr UINT WM_JOB_PROGRESS = WM_USER + 2;
inline constexpr UINT WM_JOB_START = WM_USER + 3;
inline constexpr UINT WM_PROCESSING_DONE = WM_USER + 4;
inline constexpr UINT WM_JOB_ERROR_PROMPT = WM_USER + 5;
inline constexpr UINT WM_SEND_RESULTS = WM_USER + 6;
inline constexpr UINT WM_RESULTS_CHANGED = WM_USER + 7;
inline constexpr UINT WM_SHOW_RESULT_FOLDERS = WM_USER + 8;

// The log window.
inline constexpr UINT WM_LOG_ADD_LINE = WM_USER + 1;
inline constexpr UINT WM_LOG_ADD_TEXT = WM_USER + 2;

// WM_START_OR_QUIT: wParam 0 starts the batch, 1 asks the program to end; any other value does
// nothing.
enum class TStartOrQuit { Start, Quit, Neither };

inline TMessage PackStartOrQuit(TStartOrQuit request) {
    return {WM_START_OR_QUIT, request == TStartOrQuit::Quit ? WPARAM(1) : WPARAM(0), 0, 0};
}

inline TStartOrQuit UnpackStartOrQuit(const TMessage& message) {
    switch (message.WParam) {
    case 0:
        return TStartOrQuit::Start;
    case 1:
        return TStartOrQuit::Quit;
    default:
        return TStartOrQuit::Neither;
    }
}

// WM_JOB_PROGRESS: lParam is the current job's percent. The handler gets it as it came, so that
// it can leave out a value beyond 0 .. 100 however large.
inline TMessage PackJobProgress(int percent) {
    return {WM_JOB_PROGRESS, 0, static_cast<LPARAM>(percent), 0};
}

inline LPARAM UnpackJobProgress(const TMessage& message) {
    return message.LParam;
}

// WM_JOB_START: wParam is the job's number, from 0; lParam holds the profile row in its high
// and the source row in its low 16 bits, so rows beyond 65535 arrive cut to their low 16 bits.
struct TJobStart {
    int Job = 0;
    int ProfileRow = 0;
    int FileRow = 0;
};

inline TMessage PackJobStart(const TJobStart& start) {
    const auto word = [](int row) { return static_cast<std::uint32_t>(row) & 0xFFFF; };
    return {WM_JOB_START, static_cast<WPARAM>(start.Job),
            static_cast<LPARAM>((word(start.ProfileRow) << 16) | word(start.FileRow)), 0};
}

inline TJobStart UnpackJobStart(const TMessage& message) {
    const auto rows = static_cast<std::uint32_t>(message.LParam);
    return {static_cast<int>(message.WParam), static_cast<int>((rows >> 16) & 0xFFFF),
            static_cast<int>(rows & 0xFFFF)};
}

// WM_PROCESSING_DONE: the worker has ended; wParam is 1.
inline TMessage PackProcessingDone() {
    return {WM_PROCESSING_DONE, 1, 0, 0};
}

// WM_JOB_ERROR_PROMPT, sent: wParam points to the question, lParam to its caption; both live
// until the answer has come back. The answer is IDYES to go on.
inline constexpr LRESULT IDYES = 6;
inline constexpr LRESULT IDNO = 7;

struct TJobErrorPrompt {
    const std::string* Text = nullptr;
    const std::string* Caption = nullptr;
};

inline TMessage PackJobErrorPrompt(const TJobErrorPrompt& prompt) {
    return {WM_JOB_ERROR_PROMPT, reinterpret_cast<WPARAM>(prompt.Text),
            reinterpret_cast<LPARAM>(prompt.Caption), 0};
}

inline TJobErrorPrompt UnpackJobErrorPrompt(const TMessage& message) {
    return {reinterpret_cast<const std::string*>(message.WParam),
            reinterpret_cast<const std::string*>(message.LParam)};
}

// WM_SEND_RESULTS and WM_SHOW_RESULT_FOLDERS: wParam is the first, lParam the last index into
// the produced files list. An index that no list can have unpacks as -1.
struct TResultRange {
    int First = 0;
    int Last = 0;
};

inline TMessage PackResultRange(UINT msg, const TResultRange& range) {
    return {msg, static_cast<WPARAM>(range.First), static_cast<LPARAM>(range.Last), 0};
}

inline TMessage PackSendResults(const TResultRange& range) {
    return PackResultRange(WM_SEND_RESULTS, range);
}

inline TMessage PackShowResultFolders(const TResultRange& range) {
    return PackResultRange(WM_SHOW_RESULT_FOLDERS, range);
}

inline TResultRange UnpackResultRange(const TMessage& message) {
    const auto first =
        message.WParam <= static_cast<WPARAM>(INT_MAX) ? static_cast<int>(message.WParam) : -1;
    const auto last = message.LParam >= INT_MIN && message.LParam <= INT_MAX
                          ? static_cast<int>(message.LParam)
                          : -1;
    return {first, last};
}

// WM_RESULTS_CHANGED: the worker has recorded a job's results; no parameters.
inline TMessage PackResultsChanged() {
    return {WM_RESULTS_CHANGED, 0, 0, 0};
}

// WM_LOG_ADD_LINE and WM_LOG_ADD_TEXT: text waits in the log window's pending buffer; no
// parameters.
inline TMessage PackLogAddLine() {
    return {WM_LOG_ADD_LINE, 0, 0, 0};
}

inline TMessage PackLogAddText() {
    return {WM_LOG_ADD_TEXT, 0, 0, 0};
}
