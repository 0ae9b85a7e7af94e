#pragma once

#include "Messages.h"

#include <QObject>
#include <QThread>

#include <functional>
#include <optional>
#include <type_traits>

// The worker's blocking call onto the GUI thread, routed by the main window's Dispatch: wParam
// points to the std::function to run there.
inline constexpr UINT WM_RUN_ON_GUI_THREAD = WM_USER + 100;

// Runs `read` on the thread of `window` (the GUI thread) and returns its result; the worker
// uses it to read a control as it stands at that moment without touching it itself. A window
// destroyed before it ran the call gives the value-initialised result.
template <typename F> auto RunOnGuiThread(QObject* window, F read) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    if (QThread::currentThread() == window->thread()) {
        return read();
    }
    if constexpr (std::is_void_v<R>) {
        std::function<void()> task = read;
        SendMessage(window, WM_RUN_ON_GUI_THREAD, reinterpret_cast<WPARAM>(&task), 0);
    } else {
        std::optional<R> result;
        std::function<void()> task = [&result, &read] { result = read(); };
        SendMessage(window, WM_RUN_ON_GUI_THREAD, reinterpret_cast<WPARAM>(&task), 0);
        return result.value_or(R{});
    }
}
