#pragma once

#include <cstdint>

class QObject;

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
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_MOVING = 0x0216;
inline constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
inline constexpr UINT WM_EXITSIZEMOVE = 0x0232;
inline constexpr UINT WM_DROPFILES = 0x0233;

// Key state bits of WM_MOUSEWHEEL's low word.
inline constexpr unsigned MK_LBUTTON = 0x0001;
inline constexpr unsigned MK_RBUTTON = 0x0002;
inline constexpr unsigned MK_SHIFT = 0x0004;
inline constexpr unsigned MK_CONTROL = 0x0008;
inline constexpr unsigned MK_MBUTTON = 0x0010;

// Queues the message for the window's thread and returns at once; messages posted by one thread
// to one window arrive in the order posted. False for a null window.
bool PostMessage(QObject* window, UINT msg, WPARAM wParam, LPARAM lParam);

// Runs the window's handling of the message and returns its result. On the window's own thread
// the handler runs at once; from another thread the message is queued behind the ones posted
// before it and the caller waits until the window's thread has handled it. 0 for a null window,
// and 0 when the window is destroyed before it handled the message.
LRESULT SendMessage(QObject* window, UINT msg, WPARAM wParam, LPARAM lParam);

// What a window does with a message its own table does not route (the inherited dispatch).
// WM_MOUSEWHEEL becomes a wheel turn delivered to a widget; everything else is ignored.
void DefaultDispatch(QObject* window, TMessage& message);
