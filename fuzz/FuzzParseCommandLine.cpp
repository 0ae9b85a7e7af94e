// Arbitrary argument vectors (NUL-separated) on the program's main set: no crash and no hang,
// every input file is an argument that is not an option, and the usage text still builds.
#include "settings/Parameters.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> arguments(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            arguments.emplace_back();
        else
            arguments.back() += static_cast<char>(data[i]);
    }
    DeclareMainParameters();
    try {
        MainParameters->ParseCommandLine(arguments);
    } catch (const EVariantError&) {
        // A value that does not convert ends the parsing, as at start-up.
    }
    for (const std::string& file : MainParameters->InputFiles)
        if (file.empty() || file[0] == '-' ||
            std::find(arguments.begin(), arguments.end(), file) == arguments.end())
            std::abort();
    MainParameters->GetUsageText();
    for (int32_t id = 0; id <= MaximizedID; ++id)
        MainParameters->GetValue(id).AsString();
    return 0;
}
