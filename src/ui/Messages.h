#pragma once

#include <cstdint>
#include <functional>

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

// The system's messages that the component layer makes or handles, each with the functions that
// pack its parameters and unpack them again; neither a sender nor a handler touches wParam or
// lParam itself. The program's own messages are typed the same way in the application's
// WindowMessages.h.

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
