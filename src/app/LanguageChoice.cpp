/*
 * Sets the interface language once at start-up. The first non-empty locale variable supplies a
 * two-letter code, a forced language from the parameters overrides it, and known codes fall back
 * to a language whose file is present. Any read fault in the chosen file is written to stderr.
 */
#include "app/LanguageChoice.h"

#include "appstrings/Appstrings.h"
#include "localisation/Saveloadstrings.h"
#include "platform/Paths.h"
#include "platform/StderrLine.h"
#include "platform/StringUtils.h"
#include "settings/Parameters.h"

#include <cstdlib>

std::string SystemLanguageCode() {
    // Only the first non-empty variable is looked at: if it is C or POSIX, the result is empty and
    // the later variables are not tried.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') {
            continue;
        }
        const std::string locale = value;
        if (locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0 || locale.size() < 2) {
            return "";
        }
        // For example, "de_DE.UTF-8" gives "DE" and "pt" gives "PT".
        return UpperCase(locale.substr(0, 2));
    }
    return "";
}

namespace {

void chooseCode() {
    const std::string system = SystemLanguageCode();
    if (!system.empty()) {
        LanguageCode = system;
    }
    const std::string forced = MainParameters->GetValue(ForceLanguageID).AsString();
    if (!forced.empty()) {
        LanguageCode = UnicodeUpperCase(forced);
    }
    if (FileExists(LanguageFileName(LanguageCode))) {
        return;
    }
    // A missing file is replaced by a neighbour: for example, "UK" with no UK file becomes "RU".
    if (LanguageCode == "UK" || LanguageCode == "BE") {
        LanguageCode = "RU";
    } else if (LanguageCode == "US") {
        LanguageCode = "EN";
    }
    // RU is kept even when its file is absent; any other code without a file ends as EN.
    if (FileExists(LanguageFileName(LanguageCode)) || LanguageCode == "RU") {
        return;
    }
    LanguageCode = "EN";
}

} // namespace

void ChooseLanguage() {
    chooseCode();
    // The file is applied without a word about the records it loses; a file that lost all of them
    // leaves the interface in its design language.
    const std::string fault = LanguageFileFault(LanguageCode);
    if (!fault.empty()) {
        WriteStderrLine(LanguageFileName(LanguageCode), fault);
    }
}
