// Language files on the three windows of a start-up: applying the shipped English file (done
// twice at every start), writing the default file, and applying a 50 MB file of valid records.
#include "app/KorvexUnit1.h"
#include "app/KorvexUnit2.h"
#include "app/KorvexUnit3.h"
#include "appstrings/Appstrings.h"
#include "localisation/Saveloadstrings.h"
#include "platform/Paths.h"
#include "settings/Parameters.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Builds the state the language-file calls run against: the main and data parameter sets, the app
// strings and the three main windows, which are deleted again in reverse order when it goes out of
// scope.
struct TStartedWindows {
    TStartedWindows() {
        // Each set and the strings are declared or filled only when still empty, so several
        // benchmarks in one process can each make their windows without declaring them twice.
        if (!MainParameters)
            DeclareMainParameters();
        if (!DataParameters)
            DeclareDataParameters();
        if (Appstrings.Count() == 0)
            FillAppStrings();
        Form1 = new TForm1();
        Form2 = new TForm2();
        Form3 = new TForm3();
    }
    ~TStartedWindows() {
        delete Form3;
        delete Form2;
        delete Form1;
    }
};

// The shipped English file, read whole as bytes so it is written back unchanged.
std::string englishFile() {
    std::ifstream file(KORVEX_SOURCE_DATA_DIR "/Korvex.EN.ini", std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

void writeLanguage(const std::string& code, const std::string& content) {
    // The folder is made before the file is written, because the ofstream below would not create
    // it.
    fs::create_directories(ExecutableDir() + "/Data");
    std::ofstream(LanguageFileName(code), std::ios::binary) << content;
}

void BM_ApplyEnglishFile(benchmark::State& state) {
    TStartedWindows windows;
    writeLanguage("EN", englishFile());
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadLanguageFile("EN"));
}
BENCHMARK(BM_ApplyEnglishFile)->Unit(benchmark::kMicrosecond);

void BM_WriteDefaultFile(benchmark::State& state) {
    TStartedWindows windows;
    for (auto _ : state)
        SaveDefaultLanguageFile(true);
}
BENCHMARK(BM_WriteDefaultFile)->Unit(benchmark::kMicrosecond);

void BM_ApplyFileOf50MB(benchmark::State& state) {
    TStartedWindows windows;
    const std::string english = englishFile();
    std::string content;
    // The content grows by whole copies of the English file until it reaches 50 MiB (52,428,800
    // bytes), so it may end up to one copy larger. Each copy leaves out the file's first three
    // bytes.
    while (content.size() < 50u << 20)
        content += english.substr(3);
    writeLanguage("XX", content);
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadLanguageFile("XX"));
    // The byte count uses the real content size, so any overshoot past 50 MiB is counted too.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(content.size()));
}
// Two iterations only, since each one parses the whole 50 MB file.
BENCHMARK(BM_ApplyFileOf50MB)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
