// Reads arbitrary bytes as a settings file: no crash, and a file that was read once reads back
// to the same text after it is written.
#include "platform/MemIniFile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    MemIniFile ini("/dev/null", false);
    try {
        ini.SetText(bytes);
    } catch (const EEncodingError&) {
        return 0;
    }
    for (const std::string& section : ini.ReadSections())
        for (const std::string& key : ini.ReadSection(section)) {
            ini.ReadInteger(section, key, 0);
            ini.ReadBool(section, key, false);
            ini.ReadString(section, key, "");
        }
    const std::string written = ini.GetText();
    MemIniFile again("/dev/null", false);
    again.SetText(written);
    if (again.GetText() != written)
        std::abort();
    // A write of the input itself as a value adds one entry at most, never a section or line.
    const size_t sections = again.ReadSections().size();
    const size_t entries = again.ReadSection("Fuzz").size();
    again.WriteString("Fuzz", "Value", bytes.substr(0, 64));
    MemIniFile third("/dev/null", false);
    third.SetText(again.GetText());
    if (third.ReadSections().size() > sections + 1 ||
        third.ReadSection("Fuzz").size() > entries + 1)
        std::abort();
    return 0;
}
