// What one job's result costs the results list box that shows a batch's results, at 100, 5,000
// and 20,000 rows: the job records its result again (its old entry goes, a new one comes) and
// the GUI thread takes the change into the rows, laid out as the shown list box lays them out.
// Against it, the rows filled again from the whole list, as every job's message did before.
#include "app/ReadyFiles.h"
#include "app/ResultRows.h"

#include <QApplication>
#include <QListWidget>

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A shown, sorted list box over a list of count entries and one result file that a job makes.
class Results {
public:
    explicit Results(int64_t count)
        : folder_(fs::temp_directory_path() / ("korvex-bench-rows-" + std::to_string(::getpid()))),
          result_(QString::fromStdString((folder_ / "result 0.mkv").string())) {
        fs::create_directories(folder_);
        std::ofstream(result_.toStdString()) << "x";
        for (int64_t i = 1; i < count; ++i) {
            const fs::path name = folder_ / ("result " + std::to_string(i) + ".mkv");
            list_.Add(new TReadyFile{QString::fromStdString(name.string()), 0});
        }
        list_.Add(new TReadyFile{result_, 0});
        rows_.setSortingEnabled(true);
        rows_.resize(600, 300);
        rows_.show();
        FillResultRows(rows_, list_);
        QCoreApplication::processEvents();
    }
    ~Results() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    Results(const Results&) = delete;
    Results& operator=(const Results&) = delete;

    void RecordTheResult() {
        int32_t profileStart = 0;
        int32_t batchStart = 0;
        RecordReadyFiles(list_, {result_}, 0, profileStart, batchStart);
    }
    TReadyFiles& List() { return list_; }
    QListWidget& Rows() { return rows_; }

private:
    fs::path folder_;
    QString result_;
    TReadyFiles list_;
    QListWidget rows_;
};

void BM_OneJobsChangeIntoTheRows(benchmark::State& state) {
    Results results(state.range(0));
    for (auto _ : state) {
        results.RecordTheResult();
        std::vector<TReadyFileChange> changes;
        changes.swap(results.List().Changes);
        FollowResultChanges(results.Rows(), changes);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_OneJobsChangeIntoTheRows)
    ->Arg(100)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMicrosecond);

void BM_RowsFilledAgain(benchmark::State& state) {
    Results results(state.range(0));
    for (auto _ : state) {
        results.RecordTheResult();
        results.List().Changes.clear();
        FillResultRows(results.Rows(), results.List());
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_RowsFilledAgain)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
