// Loading a folder of 1,000 profile files, each with a group and two profiles.
#include "engine/ProfileFolder.h"
#include "engine/Transcoder.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// One file for number n: a group holding an mp4 profile and an mkv profile, each titled in EN and
// RU.
std::string profileFile(int n) {
    const std::string id = std::to_string(n);
    std::string profiles;
    for (const char* ext : {"mp4", "mkv"})
        profiles += std::string("<Profile><Title Lang=\"EN\">Profile ") + id + " " + ext +
                    "</Title><Title Lang=\"RU\">Профиль " + id +
                    "</Title><Script><![CDATA[\n  \"{TP}/ffmpeg/bin/ffmpeg\" -hide_banner -nostdin "
                    "-y -i \"{I}\" -c copy \"{OP}/{IN}." +
                    ext + "\"\n]]></Script><ResultFileName>{OP}/{IN}." + ext +
                    "</ResultFileName><PassCount>1</PassCount></Profile>\n";
    // The group title uses n % 10, so the 1,000 files share ten group titles. The check in the
    // benchmark expects these to become ten sections.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OstrelTranscoderConfig Version=\"1\">\n"
           "<Group><Title Lang=\"EN\">Group " +
           std::to_string(n % 10) + "</Title><Title Lang=\"RU\">Группа " + std::to_string(n % 10) +
           "</Title>\n" + profiles + "</Group>\n</OstrelTranscoderConfig>\n";
}

class ProfileFolderFixture {
public:
    ProfileFolderFixture() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "korvex-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        for (int n = 0; n < 1000; ++n)
            std::ofstream(folder + "/profile" + std::to_string(n) + ".xml") << profileFile(n);
    }
    ~ProfileFolderFixture() { std::filesystem::remove_all(folder); }
    std::string folder;
};

void BM_LoadThousandProfileFiles(benchmark::State& state) {
    // Static, so the 1,000 files are written only once per process, on the first call and before
    // any timed loop. The folder is removed when the program exits.
    static ProfileFolderFixture fixture;
    for (auto _ : state) {
        // A new transcoder for each iteration, so the profile and section counts start from zero
        // every time.
        TTranscoder transcoder;
        LoadProfileFiles(transcoder, fixture.folder);
        // 1,000 files with two profiles each should give 2,000 profiles.
        if (transcoder.Profiles->Count() != 2000 || transcoder.Sections->Count() != 10)
            state.SkipWithError("profiles not loaded");
    }
    // Items are counted as files, 1,000 per iteration.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_LoadThousandProfileFiles)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
