#pragma once

#include "ScopedEnv.h"
#include "TempDir.h"
#include "settings/TAppParameters.h"

#include <memory>
#include <ostream>
#include <string>

// Lets test failures show a value's kind and text.
inline void PrintTo(const Variant& value, std::ostream* out) {
    *out << "kind " << value.VarType() << " \"" << value.AsString() << "\"";
}

// A temporary HOME and XDG folders, and the program's own settings file moved into them, so
// that no store touches the user's or the build tree's files.
class StoreFixture {
public:
    StoreFixture()
        : home_("HOME", dir.str() + "/home"), config_("XDG_CONFIG_HOME", dir.str() + "/config"),
          dirs_("XDG_CONFIG_DIRS", dir.str() + "/xdg") {}

    std::unique_ptr<TAppParameters> store() const {
        auto set = std::make_unique<TAppParameters>("Co", "App");
        set->IniFileNames[stProgramIni] = dir.str() + "/program/conv.ini";
        return set;
    }

    // The user's settings file of the stores made by store().
    std::string userFileText(const std::string& text) const {
        return dir.write(userRelative(), text).string();
    }
    static std::string userRelative() { return "config/Co/App/" + programFile(); }
    static std::string programFile();

    static int32_t add(TAppParameters& set, const std::string& name, int32_t storage, int32_t type,
                       const Variant& value, const std::string& section = "General") {
        const int32_t index = set.Add(
            std::make_unique<TAppParameter>(name, "", storage, section, type, value, "", ""));
        return set.Items(index)->ID;
    }

    testsupport::TempDir dir;

private:
    testsupport::ScopedEnv home_;
    testsupport::ScopedEnv config_;
    testsupport::ScopedEnv dirs_;
};
