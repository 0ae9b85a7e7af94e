/*
 * Builds a parameter store's settings paths and default usage labels, and keeps the owning list of
 * records. Each added record gets the next identifier from LastID. Lookups by identifier or option
 * walk the list in order and return the first match. GetValue and SetValue raise an Exception
 * naming the identifier when no record carries it.
 */
#include "settings/TAppParameters.h"

#include "platform/Paths.h"
#include "platform/ProgramFile.h"
#include "platform/SpecialFolders.h"

namespace {

// The order must follow the HelpLabel enumeration of TAppParametersCommandLine.cpp, whose values
// index HelpLabels; a label moved here shows under the wrong heading.
const char* const defaultHelpLabels[] = {
    "Options",
    "Commands",
    "integer",
    "string",
    "boolean",
    "float",
    "value",
    "Options types",
    "character string",
    "0 or 1. 0 - false, 1 - true",
    "integer number",
    "floating-point number",
};

// Marked noreturn so that GetValue and SetValue can go on to use the record right after their null
// check.
[[noreturn]] void noSuchParameter(int32_t id) {
    throw Exception("Error: cannot find parameter with ID '" + std::to_string(id) + "'");
}

} // namespace

TAppParameters::TAppParameters(const std::string& company, const std::string& application)
    : Company(company.empty() ? "DefaultCompany" : company),
      Application(application.empty() ? "DefaultApplication" : application) {
    // The program's settings file must be set first, because setFolderFiles takes its file name
    // for the four folder files.
    IniFileNames[stProgramIni] = ChangeFileExt(ExecutablePath(), ".ini");
    RegistryKey = "\\Software\\" + Company + "\\" + Application;
    setFolderFiles();
    HelpLabels.assign(std::begin(defaultHelpLabels), std::end(defaultHelpLabels));
}

TAppParameters::~TAppParameters() = default;

void TAppParameters::setFolderFiles() {
    const std::pair<int32_t, int> folders[] = {
        {stUserAppDataIni, CSIDL_APPDATA},
        {stUserDocumentsIni, CSIDL_PERSONAL},
        {stCommonAppDataIni, CSIDL_COMMON_APPDATA},
        {stCommonDocumentsIni, CSIDL_COMMON_DOCUMENTS},
    };
    const std::string fileName = ExtractFileName(IniFileNames[stProgramIni]);
    for (const auto& [storage, folder] : folders) {
        // A folder the platform does not give leaves its storage on the null device. Otherwise,
        // for a program file app.ini, the path is the folder, then Company, Application and
        // app.ini, joined by PathDelim.
        IniFileNames[storage] = NullDevice;
        if (const auto path = SpecialFolderPath(folder))
            IniFileNames[storage] = IncludeTrailingPathDelimiter(*path) + Company + PathDelim +
                                    Application + PathDelim + fileName;
    }
}

int32_t TAppParameters::Add(TAppParameter* record) {
    return Add(std::unique_ptr<TAppParameter>(record));
}

int32_t TAppParameters::Add(std::unique_ptr<TAppParameter> record) {
    if (!record)
        throw Exception("Error: cannot add an empty parameter");
    TAppParameter* added = record.get();
    const int32_t index = TCommonObjectList<TAppParameter>::Add(record.release());
    // LastID starts at -1, so the first record gets 0 and the second gets 1; the identifier is set
    // after the list has taken the record.
    added->ID = NextID();
    return index;
}

int32_t TAppParameters::NextID() {
    return ++LastID;
}

TAppParameter* TAppParameters::FindByID(int32_t id) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i)->ID == id)
            return Items(i);
    return nullptr;
}

TAppParameter* TAppParameters::FindByOption(const std::string& option) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i)->Option == option)
            return Items(i);
    return nullptr;
}

Variant TAppParameters::GetValue(int32_t id) const {
    const TAppParameter* record = FindByID(id);
    if (record == nullptr)
        noSuchParameter(id);
    return record->Value;
}

Variant TAppParameters::SetValue(int32_t id, const Variant& value) {
    TAppParameter* record = FindByID(id);
    if (record == nullptr)
        noSuchParameter(id);
    record->Value = value;
    return record->Value;
}
