// Load and Save: moving values between the records and their settings files or the registry.
#include "settings/TAppParameters.h"

#include "platform/FileContent.h"
#include "platform/MemIniFile.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/StderrLine.h"
#include "settings/TValueCodec.h"

#include <cstdio>
#include <iterator>
#include <mutex>
#include <set>

namespace {

using IniFiles = std::array<std::unique_ptr<MemIniFile>, IniFileCount>;

// The settings files are opened (and read) in this order and released, which writes them, in
// the reverse one.
constexpr TParameterStorage IniFileOrder[IniFileCount] = {
    stProgramIni, stCommonAppDataIni, stUserAppDataIni, stCommonDocumentsIni, stUserDocumentsIni,
};

bool inIniFile(int32_t storage) {
    return storage >= stProgramIni && storage <= stUserDocumentsIni;
}

bool inRegistry(int32_t storage) {
    return storage == stLocalMachineRegistry || storage == stCurrentUserRegistry;
}

IniFiles openIniFiles(const std::array<std::string, IniFileCount>& names) {
    IniFiles files;
    for (const TParameterStorage storage : IniFileOrder)
        files[storage] = TAppParameters::OpenIniFile(names[storage]);
    return files;
}

void releaseIniFiles(IniFiles& files) {
    for (auto storage = std::rbegin(IniFileOrder); storage != std::rend(IniFileOrder); ++storage)
        files[*storage].reset();
}

// Releases the files in their order on every way out, an exception included.
struct IniFilesGuard {
    IniFiles& files;
    ~IniFilesGuard() { releaseIniFiles(files); }
};

void loadFromIni(TAppParameter& record, const MemIniFile& ini) {
    if (const auto load = ValueCodecOf(record.ValueType).LoadIni)
        load(record, ini);
}

void saveToIni(const TAppParameter& record, MemIniFile& ini) {
    const auto save = ValueCodecOf(record.ValueType).SaveIni;
    if (!save)
        return;
    save(record, ini);
    ini.SetAutoSave(true);
}

void loadFromRegistry(TAppParameter& record, Registry& registry, const std::string& key) {
    if (!registry.OpenKeyReadOnly(key) || !registry.ValueExists(record.Name))
        return;
    if (const auto load = ValueCodecOf(record.ValueType).LoadRegistry)
        load(record, registry);
    registry.CloseKey();
}

void saveToRegistry(const TAppParameter& record, Registry& registry, const std::string& key) {
    if (!registry.OpenKey(key, true))
        return;
    if (const auto save = ValueCodecOf(record.ValueType).SaveRegistry)
        save(record, registry);
    registry.CloseKey();
}

// A file that cannot be moved aside is met again at every open of the run's settings, with the
// same failure: it is told the first time only.
bool firstFailedMove(const std::string& path) {
    static std::mutex lock;
    static std::set<std::string> told;
    const std::lock_guard<std::mutex> guard(lock);
    return told.insert(path).second;
}

HKEY rootOf(int32_t storage) {
    return storage == stLocalMachineRegistry ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

} // namespace

std::unique_ptr<MemIniFile> TAppParameters::OpenIniFile(const std::string& path) {
    try {
        return std::make_unique<MemIniFile>(path);
    } catch (const EEncodingError&) {
        // The store goes on with an empty file, but a hand-edited file that one stray byte made
        // unreadable is kept beside it for the user, beside any older such copy.
        const auto [aside, error] = MoveFileAside(path, ".bad");
        if (aside)
            WriteStderrLine(path, "not valid UTF-8, moved to " + *aside);
        else if (firstFailedMove(path))
            WriteStderrLine(path, "not valid UTF-8, read as empty: " + error.Text());
        return std::make_unique<MemIniFile>(path, false);
    }
}

std::string TAppParameters::registryKeyOf(const TAppParameter& record) const {
    return record.Section.empty() ? RegistryKey : RegistryKey + "\\" + record.Section;
}

int32_t TAppParameters::Load() {
    IniFiles files = openIniFiles(IniFileNames);
    IniFilesGuard guard{files};
    Registry registry(KEY_READ);
    for (int32_t i = 0; i < Count(); ++i) {
        TAppParameter& record = *Items(i);
        try {
            if (inIniFile(record.Storage)) {
                loadFromIni(record, *files[record.Storage]);
            } else if (inRegistry(record.Storage)) {
                registry.SetRootKey(rootOf(record.Storage));
                loadFromRegistry(record, registry, registryKeyOf(record));
            }
        } catch (const Exception&) {
            // A value that cannot be read or converted keeps the current value.
            registry.CloseKey();
        }
    }
    return 0;
}

int32_t TAppParameters::Save() {
    IniFiles files = openIniFiles(IniFileNames);
    IniFilesGuard guard{files};
    Registry registry(KEY_ALL_ACCESS);
    for (int32_t i = 0; i < Count(); ++i) {
        const TAppParameter& record = *Items(i);
        try {
            if (inIniFile(record.Storage)) {
                const std::string folder = ExtractFileDir(IniFileNames[record.Storage]);
                if (!DirectoryExists(folder))
                    ForceDirectories(folder);
                saveToIni(record, *files[record.Storage]);
            } else if (inRegistry(record.Storage)) {
                registry.SetRootKey(rootOf(record.Storage));
                saveToRegistry(record, registry, registryKeyOf(record));
            }
        } catch (const Exception&) {
            // A value that cannot be converted or written skips its parameter.
            registry.CloseKey();
        }
    }
    return 0;
}
