// Cost of the window messages the batch worker uses: posted bursts drained by the GUI thread,
// and a sent message's round trip from a worker to the GUI thread and back.
#include "ui/FormBase.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace {

// A message number used only by this benchmark, above WM_USER.
constexpr UINT WM_COUNT = WM_USER + 1;

class TCountingForm : public TFormBase<QWidget> {
public:
    // Counts each WM_COUNT and returns its WParam plus one, so message i gives i + 1. Every other
    // message goes on to the base form.
    void Dispatch(TMessage& message) override {
        if (message.Msg == WM_COUNT) {
            ++handled;
            message.Result = static_cast<LRESULT>(message.WParam) + 1;
        } else {
            TFormBase::Dispatch(message);
        }
    }
    long handled = 0;
};

// The whole burst is posted before any of it is drained. For example, Arg 10000 queues 10,000
// messages, then the loop pumps events until all of them are handled.
void BM_PostBurstAndDrain(benchmark::State& state) {
    TCountingForm form;
    const auto burst = state.range(0);
    for (auto _ : state) {
        form.handled = 0;
        for (long i = 0; i < burst; ++i)
            PostMessage(&form, WM_COUNT, static_cast<WPARAM>(i), 0);
        while (form.handled < burst)
            QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * burst);
}
BENCHMARK(BM_PostBurstAndDrain)->Arg(1)->Arg(100)->Arg(10000);

// A worker thread sends 1,000 messages while the GUI thread pumps events until the worker sets
// done. Each send is a full round trip, so the worker only moves on after the GUI thread has
// handled the previous one.
void BM_SendFromWorker(benchmark::State& state) {
    TCountingForm form;
    constexpr int sends = 1000;
    for (auto _ : state) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            for (int i = 0; i < sends; ++i)
                benchmark::DoNotOptimize(SendMessage(&form, WM_COUNT, static_cast<WPARAM>(i), 0));
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        worker.join();
    }
    state.SetItemsProcessed(state.iterations() * sends);
}
BENCHMARK(BM_SendFromWorker)->Unit(benchmark::kMillisecond);

} // namespace
