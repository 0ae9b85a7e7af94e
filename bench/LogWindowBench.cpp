// The log window under a fast stream of tool output: a worker appends 256-byte chunks while the
// GUI thread drains them, so many appends become one memo update. Reported per chunk, into a
// log that already holds many lines.
#include "app/KorvexUnit2.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

std::string chunk() {
    std::string text =
        "frame= 1200 fps= 60 q=28.0 size=   2048kB time=00:00:40.00 bitrate= 419.4kbits/s";
    text.resize(255, ' ');
    return text + "\n";
}

void BM_StreamIntoLog(benchmark::State& state) {
    // The log window needs no main window to stand beside.
    TForm2 log;
    Form2 = &log;
    const std::string text = chunk();
    const auto chunks = state.range(0);
    for (auto _ : state) {
        log.Memo1->clear();
        std::atomic<bool> done{false};
        std::thread worker([&] {
            for (long i = 0; i < chunks; ++i)
                log.AddText(text);
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents();
        worker.join();
        // A backlog drains in slices: wait until every chunk's line is in the memo.
        while (log.Memo1->document()->blockCount() <= chunks)
            QCoreApplication::processEvents();
        benchmark::DoNotOptimize(log.Memo1->document()->blockCount());
    }
    state.SetItemsProcessed(state.iterations() * chunks);
    state.SetBytesProcessed(state.iterations() * chunks * static_cast<long>(text.size()));
    Form2 = nullptr;
}
BENCHMARK(BM_StreamIntoLog)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
