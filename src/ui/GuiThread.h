#pragma once

#include "ui/Messages.h"

#include <QObject>
#include <QThread>

#include <functional>
#include <optional>
#include <type_traits>

// Runs `read` on the thread of `window` (the GUI thread) and returns its result; a worker uses
// it to read a control as it stands at that moment without touching it itself. Any window
// answers the call: the inherited dispatch runs it. A window destroyed before it ran the call
// gives the value-initialised result.
template <typename F> auto RunOnGuiThread(QObject* window, F read) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    if (QThread::currentThread() == window->thread()) {
        return read();
    }
    if constexpr (std::is_void_v<R>) {
        const std::function<void()> task = read;
        SendMessage(window, PackRunOnGuiThread(&task));
    } else {
        std::optional<R> result;
        const std::function<void()> task = [&result, &read] { result = read(); };
        SendMessage(window, PackRunOnGuiThread(&task));
        return result.value_or(R{});
    }
}
