// Runs the program's settings start-up (main set declared, loaded and given the command line,
// then the data set) and prints every value, so tests can run it from a folder of their own.
#include "settings/Parameters.h"

#include <cstdio>

namespace {

void print(const char* prefix, const TAppParameters& set) {
    for (int32_t i = 0; i < set.Count(); ++i) {
        const TAppParameter& record = *set.Items(i);
        std::printf("%s.%s=%d:%s\n", prefix, record.Name.c_str(), record.Value.VarType(),
                    record.Value.AsString().c_str());
    }
}

} // namespace

int main() {
    try {
        DeclareMainParameters();
        MainParameters->Load();
        const std::string error = MainParameters->ParseCommandLine();
        DeclareDataParameters();
        DataParameters->Load();
        std::printf("error=%s\n", error.c_str());
        for (const std::string& file : MainParameters->InputFiles)
            std::printf("input=%s\n", file.c_str());
        std::printf("datafile=%s\n", DataParameters->IniFileNames[stProgramIni].c_str());
        print("main", *MainParameters);
        print("data", *DataParameters);
    } catch (const Exception& e) {
        std::printf("exception=%s\n", e.what());
        return 3;
    }
    return 0;
}
