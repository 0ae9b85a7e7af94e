// Start-up and close cost of the settings: reading a large settings file, and the main set's
// Load and Save in a temporary settings folder.
#include "platform/MemIniFile.h"
#include "settings/Parameters.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string largeIniText(int entries) {
    std::string text = "\xEF\xBB\xBF[General]\n";
    for (int i = 0; i < entries; ++i)
        text += "Key" + std::to_string(i) + " = some value of entry " + std::to_string(i) + "\n";
    return text;
}

void BM_MemIniFileRead(benchmark::State& state) {
    const std::string text = largeIniText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        MemIniFile ini("/dev/null", false);
        ini.SetText(text);
        benchmark::DoNotOptimize(ini.ReadString("General", "Key0", ""));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MemIniFileRead)->Arg(100)->Arg(10000);

// The main set in a settings folder of its own under the temporary folder.
class MainSetFolder {
public:
    MainSetFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvex-bench-XXXXXX");
        folder_ = ::mkdtemp(pattern.data());
        ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        ::setenv("HOME", folder_.c_str(), 1);
        DeclareMainParameters();
        MainParameters->IniFileNames[stProgramIni] = folder_ + "/program.ini";
    }
    ~MainSetFolder() { std::filesystem::remove_all(folder_); }

private:
    std::string folder_;
};

void BM_MainSetSaveAndLoad(benchmark::State& state) {
    MainSetFolder folder;
    MainParameters->SetValue(ReadyFilesListID, std::string(4000, 'x'));
    for (auto _ : state) {
        MainParameters->Save();
        MainParameters->Load();
    }
}
BENCHMARK(BM_MainSetSaveAndLoad)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
