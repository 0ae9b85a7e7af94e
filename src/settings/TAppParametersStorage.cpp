// Load and Save: moving values between the records and their settings files or the registry.
#include "TAppParameters.h"

#include "MemIniFile.h"
#include "Paths.h"
#include "Registry.h"
#include "StringUtils.h"

#include <cstdio>

namespace {

using IniFiles = std::array<std::unique_ptr<MemIniFile>, 5>;

bool inIniFile(int32_t storage) {
    return storage >= stProgramIni && storage <= stUserDocumentsIni;
}

bool inRegistry(int32_t storage) {
    return storage == stLocalMachineRegistry || storage == stCurrentUserRegistry;
}

IniFiles openIniFiles(const std::array<std::string, 5>& names) {
    IniFiles files;
    for (const int32_t storage : {0, 1, 3, 2, 4})
        files[storage] = TAppParameters::OpenIniFile(names[storage]);
    return files;
}

// The files are released in a fixed order, which is the order in which they are written.
void releaseIniFiles(IniFiles& files) {
    for (const int32_t storage : {4, 2, 3, 1, 0})
        files[storage].reset();
}

// Releases the files in their order on every way out, an exception included.
struct IniFilesGuard {
    IniFiles& files;
    ~IniFilesGuard() { releaseIniFiles(files); }
};

std::string floatText(const std::string& text) {
    return StringReplaceAll(text, ",", ".");
}

void loadFromIni(TAppParameter& record, const MemIniFile& ini) {
    const std::string& section = record.Section;
    const std::string& name = record.Name;
    switch (record.ValueType) {
    case varDouble: {
        const std::string text = ini.ReadString(section, name, "");
        if (!text.empty())
            record.Value = CLocaleAtof(text);
        break;
    }
    case varBoolean:
        record.Value = ini.ReadBool(section, name, record.Value.AsBoolean());
        break;
    case varShortInt:
        break;
    case varString:
        record.Value = ini.ReadString(section, name, record.Value.AsString());
        break;
    default:
        record.Value = ini.ReadInteger(section, name, record.Value.AsInteger());
        break;
    }
}

void saveToIni(const TAppParameter& record, MemIniFile& ini) {
    const std::string& section = record.Section;
    const std::string& name = record.Name;
    switch (record.ValueType) {
    case varDouble:
        ini.WriteString(section, name, floatText(record.Value.AsString()));
        break;
    case varBoolean:
        ini.WriteBool(section, name, record.Value.AsBoolean());
        break;
    case varShortInt:
        return;
    case varString:
        ini.WriteString(section, name, record.Value.AsString());
        break;
    default:
        ini.WriteInteger(section, name, record.Value.AsInteger());
        break;
    }
    ini.SetAutoSave(true);
}

void loadFromRegistry(TAppParameter& record, Registry& registry, const std::string& key) {
    if (!registry.OpenKeyReadOnly(key) || !registry.ValueExists(record.Name))
        return;
    switch (record.ValueType) {
    case varDouble: {
        const std::string text = registry.ReadString(record.Name);
        if (!text.empty())
            record.Value = CLocaleAtof(text);
        break;
    }
    case varBoolean:
        record.Value = registry.ReadBool(record.Name);
        break;
    case varShortInt:
        break;
    case varString:
        record.Value = registry.ReadString(record.Name);
        break;
    default:
        record.Value = registry.ReadInteger(record.Name);
        break;
    }
    registry.CloseKey();
}

void saveToRegistry(const TAppParameter& record, Registry& registry, const std::string& key) {
    if (!registry.OpenKey(key, true))
        return;
    switch (record.ValueType) {
    case varString:
        registry.WriteString(record.Name, record.Value.AsString());
        break;
    case varBoolean:
        registry.WriteInteger(record.Name, record.Value.AsInteger() != 0 ? 1 : 0);
        break;
    case varDouble:
        registry.WriteString(record.Name, floatText(FloatToStr(record.Value.AsDouble())));
        break;
    case varShortInt:
        break;
    default:
        registry.WriteInteger(record.Name, record.Value.AsInteger());
        break;
    }
    registry.CloseKey();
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
        // unreadable is kept beside it for the user, replacing an older such copy.
        std::rename(path.c_str(), (path + ".bad").c_str());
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
