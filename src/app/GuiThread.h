#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <type_traits>

// Runs `read` on the thread of `context` (the GUI thread for a window) and returns its result;
// the worker uses it to read a control as it stands at that moment without touching it itself.
template <typename F> auto RunOnGuiThread(QObject* context, F read) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    if (QThread::currentThread() == context->thread()) {
        return read();
    }
    if constexpr (std::is_void_v<R>) {
        QMetaObject::invokeMethod(context, read, Qt::BlockingQueuedConnection);
    } else {
        R result{};
        QMetaObject::invokeMethod(
            context, [&result, &read] { result = read(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}
