#pragma once

#include "platform/CommonObjectList.h"
#include "settings/TAppParameter.h"
#include "settings/Variant.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class MemIniFile;

// A value on the command line that does not convert to its option's type. It carries the
// conversion's own message, and the option (without its dash) and the value as given, so that
// the start-up can name them.
class ECommandLineValueError : public EVariantError {
public:
    ECommandLineValueError(const EVariantError& cause, std::string option, std::string value)
        : EVariantError(cause.what()), option_(std::move(option)), value_(std::move(value)) {}
    const std::string& Option() const { return option_; }
    const std::string& Value() const { return value_; }

private:
    std::string option_;
    std::string value_;
};

// A store of typed parameters: an owning list of records with identifiers 0, 1, 2 ... in the
// order they were added, their storage places, the command line and the usage text.
class TAppParameters : public TCommonObjectList<TAppParameter> {
public:
    TAppParameters(const std::string& company, const std::string& application);
    ~TAppParameters();

    // Takes ownership, hands out the next identifier and returns the record's list index.
    int32_t Add(TAppParameter* record);
    int32_t Add(std::unique_ptr<TAppParameter> record);
    int32_t NextID();

    TAppParameter* FindByID(int32_t id) const;
    // Exact, case-sensitive match of the option name (without the dash).
    TAppParameter* FindByOption(const std::string& option) const;

    // Both raise Exception for an identifier that no record carries.
    Variant GetValue(int32_t id) const;
    // Stores the value as given, without converting it to the declared type.
    Variant SetValue(int32_t id, const Variant& value);

    // Settings files and registry; both return 0.
    int32_t Load();
    int32_t Save();
    // A settings file whose content is not valid UTF-8 is moved aside, which is told on stderr,
    // and opened again, empty.
    static std::unique_ptr<MemIniFile> OpenIniFile(const std::string& path);

    // Applies the program's own arguments; returns an error text, empty when all were taken.
    // A value that does not convert to its parameter's type raises ECommandLineValueError. An
    // empty argument after an option is its value; any other empty argument is passed over.
    std::string ParseCommandLine();
    std::string ParseCommandLine(const std::vector<std::string>& arguments);
    // Whether the arguments, read as ParseCommandLine reads them, give the command with this
    // identifier an odd number of times, so that it ends up on. The reading goes on where
    // ParseCommandLine stops (an unknown option is taken to have no value), and changes nothing:
    // a command after a bad argument is found too.
    bool CommandOn(const std::vector<std::string>& arguments, int32_t id) const;
    // Sorts the live list by option as a side effect; lines end with LF.
    std::string GetUsageText();

    std::string Company;
    std::string Application;
    int32_t LastID = -1;
    // Full paths of the settings files, indexed by their storage codes.
    std::array<std::string, IniFileCount> IniFileNames;
    std::string RegistryKey;
    std::vector<std::string> InputFiles;
    std::vector<std::string> HelpLabels;

private:
    void setFolderFiles();
    std::string registryKeyOf(const TAppParameter& record) const;
};

// < 0, 0 or > 0 as a's option sorts before, equal to or after b's (ASCII case ignored).
int32_t CompareParameterOptions(const TAppParameter* a, const TAppParameter* b);
