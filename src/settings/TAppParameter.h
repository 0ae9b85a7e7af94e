#pragma once

#include "settings/Variant.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Where a parameter's value is stored; every code outside 0 to 6 means not stored.
enum TParameterStorage : int32_t {
    stProgramIni = 0,
    stCommonAppDataIni = 1,
    stCommonDocumentsIni = 2,
    stUserAppDataIni = 3,
    stUserDocumentsIni = 4,
    stLocalMachineRegistry = 5,
    stCurrentUserRegistry = 6,
    stNone = 7,
};

// The settings files are the storage codes from stProgramIni to stUserDocumentsIni.
inline constexpr size_t IniFileCount = stUserDocumentsIni + 1;

// One typed parameter. A store owns it from the moment it is added.
struct TAppParameter {
    // The default is converted to the kind of the type code; a command is never stored and
    // never bound, whatever storage and control path are passed.
    TAppParameter(const std::string& name, const std::string& option, int32_t storage,
                  const std::string& section, int32_t valueType, const Variant& defaultValue,
                  const std::string& controlPath, const std::string& help);

    int32_t ID = -1;
    std::string Name;
    std::string Option;
    std::string Help;
    int32_t Storage = stNone;
    std::string Section;
    std::string ControlPath;
    int32_t ValueType = varEmpty;
    Variant Value;
};
